/*
 * Keeps lists of named arrays inside engine objects and gives each supported object type the same
 * four functions over them. Attaching registers an area on every kind and stores its offset; the
 * per-kind functions use that offset to find the area and pass it to the shared operations, so
 * attaching has to succeed before they are used. The engine's constructor, destructor and copy
 * callbacks work on the same area. An area owns its record list, and each record owns its name,
 * its data and, for texts, every string. A record without data is free and can be filled again.
 */
#include "engine/world/user_data.h"

#include <cstring>

#include "engine/core/camera.h"
#include "engine/core/engine.h"
#include "engine/core/frame.h"
#include "engine/core/memory.h"
#include "engine/core/texture.h"
#include "engine/world/geometry.h"
#include "engine/world/light.h"
#include "engine/world/material.h"
#include "engine/world/user_data_text.h"
#include "engine/world/world_registries.h"

namespace ox {

namespace {

// Used for record lists and array data; names and texts are allocated under kUserDataTextHint
// instead.
constexpr MemoryHint kRecordHint = kMemoryHintObject | kPluginIdUserData;
constexpr std::int32_t kStreamElementSize = 4;

// The seven kinds in registration order, each with the offset of its area.
enum UserDataKind {
    kKindGeometry,
    kKindWorldSector,
    kKindFrame,
    kKindCamera,
    kKindLight,
    kKindMaterial,
    kKindTexture,
    // Has to stay last, since it gives the length of the offsets table.
    kKindCount,
};

// Byte offset of the area inside an object of each kind, filled by RegisterOn. It stays -1 until
// then, and the per-kind functions use it without testing it.
std::int32_t offsets[kKindCount] = {-1, -1, -1, -1, -1, -1, -1};

// Drops the const so that one helper serves readers and writers alike; the object must be
// non-null, which the per-kind functions test first.
UserDataExtension* AreaOf(const void* object, UserDataKind kind)
{
    return reinterpret_cast<UserDataExtension*>(const_cast<char*>(static_cast<const char*>(object)) + offsets[kind]);
}

// For the engine callbacks, which are handed the offset and so need no kind.
UserDataExtension* AreaAt(void* object, std::int32_t offset)
{
    return reinterpret_cast<UserDataExtension*>(static_cast<char*>(object) + offset);
}

// The gate of all element getters and setters. The format has to match exactly, so an integer
// array is never read as reals, and a free record fails on its null data.
bool InElements(const UserDataArray* array, std::int32_t index, std::int32_t format)
{
    return array && array->data && array->format == format && index >= 0 && index < array->elementCount;
}

// Memory for one element: a text element holds a native pointer.
std::size_t MemoryElementSize(std::int32_t format)
{
    // On a 64-bit build a text element takes 8 bytes here but still counts as 4 in the stream, so
    // the two sizes must not be mixed.
    return format == kUserDataString ? sizeof(char*) : static_cast<std::size_t>(kStreamElementSize);
}

// Releases all a record owns and leaves it in the free state, so a second call on the same record
// finds nothing left to release.
void FreeArray(UserDataArray* array)
{
    MemoryFree(array->name);
    // The strings go before the block that holds their pointers. In a half-filled array the
    // entries not yet reached are null, because the block was allocated zeroed.
    if (array->format == kUserDataString && array->data) {
        char** texts = static_cast<char**>(array->data);
        for (std::int32_t i = 0; i < array->elementCount; ++i) {
            MemoryFree(texts[i]);
        }
    }
    MemoryFree(array->data);
    *array = UserDataArray{nullptr, kUserDataFree, 0, nullptr};
}

// A copy of the source's arrays; false (with nothing kept) when an allocation failed.
bool CopyArrays(UserDataExtension* destination, const UserDataExtension* source)
{
    // The destination was already cleared by Copy, so there is nothing to do for an empty source.
    if (source->arrayCount <= 0) {
        return true;
    }
    auto* arrays = static_cast<UserDataArray*>(
        MemoryCalloc(static_cast<std::size_t>(source->arrayCount), sizeof(UserDataArray), kRecordHint));
    if (!arrays) {
        return false;
    }
    // The list is attached before it is filled, so that after a failure further down the caller's
    // UserDataExtensionClear reaches every name, block and text copied so far. Records not reached
    // yet are zeroed and count as free.
    destination->arrays = arrays;
    destination->arrayCount = source->arrayCount;
    for (std::int32_t a = 0; a < source->arrayCount; ++a) {
        const UserDataArray& from = source->arrays[a];
        UserDataArray& to = arrays[a];
        to.format = from.format;
        to.elementCount = from.elementCount;
        if ((from.name && !(to.name = UserDataCopyText(from.name)))) {
            return false;
        }
        // A free record is carried over as a free one, which keeps the array indices of the copy
        // equal to those of the source.
        if (!from.data) {
            continue;
        }
        const std::size_t bytes = UserDataArrayBytes(from.format, from.elementCount);
        if (!(to.data = MemoryCalloc(1, bytes, kRecordHint))) {
            return false;
        }
        // Numbers can be copied as a block. Text elements are pointers, and copying those would
        // leave two arrays owning the same strings.
        if (from.format != kUserDataString) {
            std::memcpy(to.data, from.data, bytes);
            continue;
        }
        for (std::int32_t i = 0; i < from.elementCount; ++i) {
            const char* text = static_cast<char* const*>(from.data)[i];
            // A null text stays null in the copy, as the block starts zeroed; only a failed copy
            // of a real text ends the work.
            if (text && !(static_cast<char**>(to.data)[i] = UserDataCopyText(text))) {
                return false;
            }
        }
    }
    return true;
}

// The area holds no valid pointers yet, so it is overwritten without freeing anything.
void* Construct(void* object, std::int32_t offset, std::int32_t)
{
    *AreaAt(object, offset) = UserDataExtension{0, nullptr};
    return object;
}

void* Destruct(void* object, std::int32_t offset, std::int32_t)
{
    UserDataExtensionClear(AreaAt(object, offset));
    return object;
}

// Makes the destination's area an independent deep copy, or leaves it empty and answers null when
// memory runs out.
void* Copy(void* destination, const void* source, std::int32_t offset, std::int32_t)
{
    UserDataExtension* to = AreaAt(destination, offset);
    // Arrays the destination already holds are released first, since CopyArrays overwrites the
    // list pointer without looking at it.
    UserDataExtensionClear(to);
    if (!CopyArrays(to, AreaAt(const_cast<void*>(source), offset))) {
        UserDataExtensionClear(to);
        return nullptr;
    }
    return destination;
}

using RegisterFunction = std::int32_t (*)(std::int32_t, std::uint32_t, PluginObjectConstructor, PluginObjectDestructor,
                                          PluginObjectCopy);
using RegisterStreamFunction = std::int32_t (*)(std::uint32_t, PluginDataChunkRead, PluginDataChunkWrite,
                                                PluginDataChunkGetSize);

// Registers the area with one kind and, if that worked, its stream functions under the same
// plug-in id, which ties the sub-chunk to the area.
bool RegisterOn(UserDataKind kind, RegisterFunction registerPlugin, RegisterStreamFunction registerStream)
{
    // A negative offset means the registration was refused; the test below then skips the stream
    // registration.
    offsets[kind] = registerPlugin(sizeof(UserDataExtension), kPluginIdUserData, &Construct, &Destruct, &Copy);
    return offsets[kind] >= 0 &&
           registerStream(kPluginIdUserData, &UserDataStreamRead, &UserDataStreamWrite, &UserDataStreamGetSize) >= 0;
}

// The engine plug-in has no data: its open and close only count its users.
std::int32_t openCount = 0;

void* Open(void* instance, std::int32_t, std::int32_t)
{
    ++openCount;
    return instance;
}

void* Close(void* instance, std::int32_t, std::int32_t)
{
    --openCount;
    return instance;
}

}  // namespace

// Five integers take 20 bytes. An empty text array takes one pointer, 8 bytes on a 64-bit build,
// so its data is not null and the record does not look free.
std::size_t UserDataArrayBytes(std::int32_t format, std::int32_t elementCount)
{
    // An empty array still owns data, which marks its record as used.
    const std::size_t count = elementCount > 0 ? static_cast<std::size_t>(elementCount) : 1;
    return count * MemoryElementSize(format);
}

// The text must not be null, as its length is taken at once; callers here test for null first. The
// copy includes the closing zero and belongs to the caller.
char* UserDataCopyText(const char* text)
{
    const std::size_t length = std::strlen(text) + 1;
    char* copy = static_cast<char*>(MemoryAlloc(length, kUserDataTextHint));
    if (copy) {
        std::memcpy(copy, text, length);
    }
    return copy;
}

int UserDataPluginAttach()
{
    if (EngineRegisterPlugin(0, kPluginIdUserData, &Open, &Close) < 0) {
        return 0;
    }
    // The chain stops at the first kind that fails. Kinds registered before it stay registered,
    // and those after it keep the offset -1.
    const bool registered =
        RegisterOn(kKindGeometry, &GeometryRegisterPlugin, &GeometryRegisterPluginStream) &&
        RegisterOn(kKindWorldSector, &WorldSectorRegisterPlugin, &WorldSectorRegisterPluginStream) &&
        RegisterOn(kKindFrame, &FrameRegisterPlugin, &FrameRegisterPluginStream) &&
        RegisterOn(kKindCamera, &CameraRegisterPlugin, &CameraRegisterPluginStream) &&
        RegisterOn(kKindLight, &LightRegisterPlugin, &LightRegisterPluginStream) &&
        RegisterOn(kKindMaterial, &MaterialRegisterPlugin, &MaterialRegisterPluginStream) &&
        RegisterOn(kKindTexture, &TextureRegisterPlugin, &TextureRegisterPluginStream);
    return registered ? 1 : 0;
}

// Also serves as the clean-up after a half-finished copy or read, so it has to cope with records
// that are only partly filled. The list pointer and count are reset together, which makes the area
// ready for use again.
void UserDataExtensionClear(UserDataExtension* extension)
{
    for (std::int32_t a = 0; a < extension->arrayCount; ++a) {
        FreeArray(&extension->arrays[a]);
    }
    MemoryFree(extension->arrays);
    *extension = UserDataExtension{0, nullptr};
}

std::int32_t UserDataAddArray(UserDataExtension* extension, const char* name, std::int32_t format,
                              std::int32_t elementCount)
{
    // The element size is 0 for every format outside 1 to 3, so this also refuses kUserDataFree. A
    // count of 0 is allowed and gives an empty array.
    if (!extension || UserDataFormatGetElementSize(format) == 0 || elementCount < 0) {
        return -1;
    }
    std::int32_t index = 0;
    // The first free record is taken before the list grows. With two arrays in use and a third
    // removed earlier, the new one gets index 2 and the list keeps its length.
    while (index < extension->arrayCount && extension->arrays[index].data) {
        ++index;
    }
    if (index == extension->arrayCount) {
        // The list grows by one record at a time into a new zeroed block, so the added record
        // starts out free. Pointers to records handed out earlier are invalid after this.
        auto* grown = static_cast<UserDataArray*>(
            MemoryCalloc(static_cast<std::size_t>(extension->arrayCount) + 1, sizeof(UserDataArray), kRecordHint));
        if (!grown) {
            return -1;
        }
        if (extension->arrayCount > 0) {
            // A plain byte copy moves ownership of names and data to the new block; only the old
            // list itself is freed afterwards, not what its records point to.
            std::memcpy(grown, extension->arrays, sizeof(UserDataArray) * static_cast<std::size_t>(index));
        }
        MemoryFree(extension->arrays);
        extension->arrays = grown;
        ++extension->arrayCount;
    }
    UserDataArray& array = extension->arrays[index];
    // The data starts as zeros: integers and reals read 0 and texts read null until they are set.
    void* data = MemoryCalloc(1, UserDataArrayBytes(format, elementCount), kRecordHint);
    char* copy = name ? UserDataCopyText(name) : nullptr;
    if (!data || (name && !copy)) {
        MemoryFree(data);
        return -1;
    }
    // The record is written only once both allocations are there, so until then it still counts as
    // free, even when the list has just grown for it.
    array = UserDataArray{copy, format, elementCount, data};
    return index;
}

// Removing index 1 from A, B, C gives A, C and a free record, with arrayCount still 3. Indices
// above the removed one drop by one, so a caller removing several should go from the highest down.
// An index outside the list changes nothing.
UserDataExtension* UserDataRemoveArray(UserDataExtension* extension, std::int32_t index)
{
    if (!extension || index < 0 || index >= extension->arrayCount) {
        return extension;
    }
    FreeArray(&extension->arrays[index]);
    for (std::int32_t a = index + 1; a < extension->arrayCount; ++a) {
        extension->arrays[a - 1] = extension->arrays[a];
    }
    // After the shift the last two records hold the same pointers. This one is overwritten rather
    // than freed, because its contents now belong to the record before it. When the last record
    // itself was removed, it is already clear.
    extension->arrays[extension->arrayCount - 1] = UserDataArray{nullptr, kUserDataFree, 0, nullptr};
    return extension;
}

// Counts used records only, which can be fewer than arrayCount. Adding fills the first free record
// and removing closes the gap, so the used ones are those from 0 to the count minus 1.
std::int32_t UserDataGetArrayCount(const UserDataExtension* extension)
{
    std::int32_t count = 0;
    for (std::int32_t a = 0; a < extension->arrayCount; ++a) {
        count += extension->arrays[a].data ? 1 : 0;
    }
    return count;
}

// Checks against the whole list, so an index on a free record gives that record, with null data,
// and not null. The pointer refers into the list and lasts until the list grows or is cleared.
UserDataArray* UserDataGetArray(const UserDataExtension* extension, std::int32_t index)
{
    return index >= 0 && index < extension->arrayCount ? &extension->arrays[index] : nullptr;
}

// The stream's size, not the one in memory; the value 0 doubles as the test for an unknown format
// in UserDataAddArray and the stream reader.
std::int32_t UserDataFormatGetElementSize(std::int32_t format)
{
    return format >= kUserDataInt && format <= kUserDataString ? kStreamElementSize : 0;
}

// This and the next two getters read the record directly, so the array must not be null, unlike in
// the element functions below.
const char* UserDataArrayGetName(const UserDataArray* array)
{
    return array->name;
}

std::int32_t UserDataArrayGetFormat(const UserDataArray* array)
{
    return array->format;
}

std::int32_t UserDataArrayGetElementCount(const UserDataArray* array)
{
    return array->elementCount;
}

// A stored 0 and a refused access look the same to the caller; check the format and element count
// first where that matters.
std::int32_t UserDataArrayGetInt(const UserDataArray* array, std::int32_t index)
{
    return InElements(array, index, kUserDataInt) ? static_cast<const std::int32_t*>(array->data)[index] : 0;
}

float UserDataArrayGetReal(const UserDataArray* array, std::int32_t index)
{
    return InElements(array, index, kUserDataReal) ? static_cast<const float*>(array->data)[index] : 0.0f;
}

// The string still belongs to the array: it is gone once the element is set again or the array is
// removed.
const char* UserDataArrayGetString(const UserDataArray* array, std::int32_t index)
{
    return InElements(array, index, kUserDataString) ? static_cast<char* const*>(array->data)[index] : nullptr;
}

// Does nothing when the array holds another format; no conversion between integers and reals takes
// place.
void UserDataArraySetInt(UserDataArray* array, std::int32_t index, std::int32_t value)
{
    if (InElements(array, index, kUserDataInt)) {
        static_cast<std::int32_t*>(array->data)[index] = value;
    }
}

void UserDataArraySetReal(UserDataArray* array, std::int32_t index, float value)
{
    if (InElements(array, index, kUserDataReal)) {
        static_cast<float*>(array->data)[index] = value;
    }
}

void UserDataArraySetString(UserDataArray* array, std::int32_t index, const char* text)
{
    if (!InElements(array, index, kUserDataString)) {
        return;
    }
    // A reference to the pointer inside the block, so the assignment below changes the array
    // itself.
    char*& element = static_cast<char**>(array->data)[index];
    MemoryFree(element);
    // If the copy cannot be allocated the element ends up null, the old text being freed already.
    element = text ? UserDataCopyText(text) : nullptr;
}

// The four functions of each kind.
#define OX_USER_DATA_KIND(Kind, Type, kind)                                                                            \
    std::int32_t Kind##AddUserDataArray(Type* object, const char* name, std::int32_t format,                           \
                                        std::int32_t elementCount)                                                     \
    {                                                                                                                  \
        return object ? UserDataAddArray(AreaOf(object, kind), name, format, elementCount) : -1;                       \
    }                                                                                                                  \
    Type* Kind##RemoveUserDataArray(Type* object, std::int32_t index)                                                  \
    {                                                                                                                  \
        if (object) {                                                                                                  \
            UserDataRemoveArray(AreaOf(object, kind), index);                                                          \
        }                                                                                                              \
        return object;                                                                                                 \
    }                                                                                                                  \
    std::int32_t Kind##GetUserDataArrayCount(const Type* object)                                                       \
    {                                                                                                                  \
        return object ? UserDataGetArrayCount(AreaOf(object, kind)) : 0;                                               \
    }                                                                                                                  \
    UserDataArray* Kind##GetUserDataArray(const Type* object, std::int32_t index)                                      \
    {                                                                                                                  \
        return object ? UserDataGetArray(AreaOf(object, kind), index) : nullptr;                                       \
    }

// Each line must pair a type with its own kind, as the kind selects the offset applied to the
// object. For a null object, adding answers -1, counting 0, and the other two null.
OX_USER_DATA_KIND(Geometry, Geometry, kKindGeometry)
OX_USER_DATA_KIND(WorldSector, WorldSector, kKindWorldSector)
OX_USER_DATA_KIND(Frame, Frame, kKindFrame)
OX_USER_DATA_KIND(Camera, Camera, kKindCamera)
OX_USER_DATA_KIND(Light, Light, kKindLight)
OX_USER_DATA_KIND(Material, Material, kKindMaterial)
OX_USER_DATA_KIND(Texture, Texture, kKindTexture)

#undef OX_USER_DATA_KIND

}  // namespace ox
