/*
 * Writes and reads a group as one chunk: the counts, the frame list, the geometry list, then
 * atomics, lights, cameras and plug-in data. Parts refer to frames and geometries by index, so
 * both directions work through a GroupLists that lives only for the duration of the call. Writing
 * builds the lists from the group, sizes the body with them and then emits the parts. Reading
 * fills the lists from the stream, resolves the indexes against them and adds each part to a new
 * group, which is destroyed if a later step fails.
 */
#include "engine/core/camera_stream.h"
#include "engine/core/chunk.h"
#include "engine/core/error.h"
#include "engine/core/frame_list.h"
#include "engine/core/memory.h"
#include "engine/core/plugin_registry_stream.h"
#include "engine/core/stream_typed.h"
#include "engine/core/struct_chunk.h"
#include "engine/world/atomic_group.h"
#include "engine/world/geometry.h"
#include "engine/world/world_ids.h"
#include "engine/world/world_stream.h"

namespace ox {

namespace {

constexpr MemoryHint kHintGeometryList = kMemoryHintTemporary | kChunkGeometryList;
// Three 32-bit counts, the size of GroupCounts.
constexpr std::uint32_t kCountsSize = 12;
constexpr std::uint32_t kIndexSize = 4;

// Moved to and from the stream as one block, so the order of the fields is the order in the file.
struct GroupCounts {
    std::int32_t atomics;
    std::int32_t lights;
    std::int32_t cameras;
};

// The lists a group's chunk indexes into: its frames, and the distinct geometries of its atomics
// in the order of first use, each held by one reference while the lists live.
struct GroupLists {
    FrameList frames;
    GeometryList geometries;
};

// Also works on lists that are only partly filled: the count covers just the geometries stored so
// far, and the frame list is released only if it has an array. The frames themselves stay with the
// group.
void ReleaseLists(GroupLists* lists)
{
    for (std::int32_t i = 0; i < lists->geometries.count; ++i) {
        GeometryDestroy(lists->geometries.geometries[i]);
    }
    MemoryFree(lists->geometries.geometries);
    lists->geometries = GeometryList{nullptr, 0};
    if (lists->frames.frames) {
        FrameListDeinitialize(&lists->frames);
    }
    lists->frames = FrameList{nullptr, 0};
}

// Fills the lists for sizing or writing. A group without a frame gets an empty frame list, so its
// parts find no frame index later. On success the caller must call ReleaseLists.
bool MakeLists(const AtomicGroup* group, GroupLists* lists)
{
    *lists = GroupLists{{nullptr, 0}, {nullptr, 0}};
    Frame* root = AtomicGroupGetFrame(group);
    if (root && !FrameListInitialize(&lists->frames, root)) {
        return false;
    }
    const std::int32_t atomics = AtomicGroupGetAtomicCount(group);
    // One slot per atomic is enough even if no geometry is shared. The extra byte keeps the
    // request above zero for a group without atomics, so a null result can only mean failure.
    lists->geometries.geometries = static_cast<Geometry**>(
        MemoryAlloc(sizeof(Geometry*) * static_cast<std::size_t>(atomics) + 1, kHintGeometryList));
    if (!lists->geometries.geometries) {
        ErrorReport(kPluginIdWorldErrors, kErrorOutOfMemory);
        ReleaseLists(lists);
        return false;
    }
    auto* head = const_cast<ListLink*>(&group->atomics);
    for (ListLink* link = head->next; link != head; link = link->next) {
        Geometry* geometry = AtomicOfGroupLink(link)->geometry;
        // A null geometry counts as known and so stays out of the list. Atomics using A, B, A give
        // the list A, B, and the third atomic is later written with index 0.
        bool known = !geometry;
        for (std::int32_t i = 0; i < lists->geometries.count && !known; ++i) {
            known = lists->geometries.geometries[i] == geometry;
        }
        if (!known) {
            lists->geometries.geometries[lists->geometries.count++] = GeometryAddRef(geometry);
        }
    }
    return true;
}

// Gives -1 for a geometry that is not listed, which includes null; WriteAtomicPart treats that as
// a failure.
std::int32_t GeometryIndex(const GroupLists& lists, const Geometry* geometry)
{
    for (std::int32_t i = 0; i < lists.geometries.count; ++i) {
        if (lists.geometries.geometries[i] == geometry) {
            return i;
        }
    }
    return -1;
}

std::int32_t FrameIndex(const GroupLists& lists, const Frame* frame)
{
    std::int32_t index;
    return frame && FrameListFindFrame(&lists.frames, frame, &index) ? index : -1;
}

std::uint32_t FrameListChunkSize(const GroupLists& lists)
{
    return kChunkHeaderSize + FrameListStreamGetSize(&lists.frames);
}

std::uint32_t GeometryListChunkSize(const GroupLists& lists)
{
    // Two headers: the list's own and that of the struct holding the count. An empty list thus
    // takes two headers plus 4 bytes.
    std::uint32_t size = kChunkHeaderSize + kChunkHeaderSize + kIndexSize;
    for (std::int32_t i = 0; i < lists.geometries.count; ++i) {
        size += kChunkHeaderSize + GeometryStreamGetSize(lists.geometries.geometries[i]);
    }
    return size;
}

// Each light is preceded by a struct chunk with its frame index, hence two headers and the index
// on top of the light's own size. It must match what WriteLightPart emits.
Light* AddLightSize(Light* light, void* data)
{
    *static_cast<std::uint32_t*>(data) += kChunkHeaderSize + kIndexSize + kChunkHeaderSize + LightStreamGetSize(light);
    return light;
}

Camera* AddCameraSize(Camera* camera, void* data)
{
    *static_cast<std::uint32_t*>(data) +=
        kChunkHeaderSize + kIndexSize + kChunkHeaderSize + CameraStreamGetSize(camera);
    return camera;
}

Atomic* AddAtomicSize(Atomic* atomic, void* data)
{
    *static_cast<std::uint32_t*>(data) += kChunkHeaderSize + AtomicStreamGetSizeInGroup(atomic);
    return atomic;
}

// Size of everything inside the group chunk, without the group's own header. It has to agree with
// WriteGroup part by part, because the value goes into the header before the parts are written.
std::uint32_t BodySize(const AtomicGroup* group, const GroupLists& lists)
{
    // The walks take a mutable group, but the size callbacks change only the total.
    auto* mutableGroup = const_cast<AtomicGroup*>(group);
    std::uint32_t size = kChunkHeaderSize + kCountsSize + FrameListChunkSize(lists) + GeometryListChunkSize(lists);
    AtomicGroupForAllAtomics(mutableGroup, &AddAtomicSize, &size);
    AtomicGroupForAllLights(mutableGroup, &AddLightSize, &size);
    AtomicGroupForAllCameras(mutableGroup, &AddCameraSize, &size);
    // The last header belongs to the chunk that encloses the plug-in data, counted even when there
    // is no such data.
    return size + kChunkHeaderSize +
           static_cast<std::uint32_t>(PluginRegistryGetDataChunksSize(AtomicGroupRegistry(), group));
}

bool WriteFrameIndex(Stream* stream, std::int32_t index)
{
    // An index of -1, from a light or camera whose frame is missing or not in the list, fails here
    // before anything is written.
    return index >= 0 &&
           StreamWriteChunkHeader(stream, kChunkStruct, kIndexSize, kChunkWriteVersion, kChunkWriteBuild) &&
           StreamWriteInt32(stream, &index, kIndexSize);
}

// The writers of the parts that follow the lists, in list order; any failure stops the walk.
struct PartWriter {
    Stream* stream;
    const GroupLists* lists;
    bool failed;
};

// An atomic without a frame or geometry, or with a frame outside the group's hierarchy, cannot be
// expressed as indexes and fails the write. Returning null ends the walk, so a failure is not
// overwritten by a later atomic.
Atomic* WriteAtomicPart(Atomic* atomic, void* data)
{
    auto* writer = static_cast<PartWriter*>(data);
    const std::int32_t frame = FrameIndex(*writer->lists, AtomicGetFrame(atomic));
    const std::int32_t geometry = GeometryIndex(*writer->lists, atomic->geometry);
    writer->failed = frame < 0 || geometry < 0 || !AtomicStreamWriteInGroup(atomic, frame, geometry, writer->stream);
    return writer->failed ? nullptr : atomic;
}

Light* WriteLightPart(Light* light, void* data)
{
    auto* writer = static_cast<PartWriter*>(data);
    writer->failed = !WriteFrameIndex(writer->stream, FrameIndex(*writer->lists, LightGetFrame(light))) ||
                     !LightStreamWrite(light, writer->stream);
    return writer->failed ? nullptr : light;
}

Camera* WriteCameraPart(Camera* camera, void* data)
{
    auto* writer = static_cast<PartWriter*>(data);
    writer->failed = !WriteFrameIndex(writer->stream, FrameIndex(*writer->lists, CameraGetFrame(camera))) ||
                     !CameraStreamWrite(camera, writer->stream);
    return writer->failed ? nullptr : camera;
}

bool WriteGroup(const AtomicGroup* group, const GroupLists& lists, Stream* stream)
{
    auto* mutableGroup = const_cast<AtomicGroup*>(group);
    const GroupCounts counts{AtomicGroupGetAtomicCount(group), AtomicGroupGetLightCount(group),
                             AtomicGroupGetCameraCount(group)};
    // The length in a header leaves out that header. BodySize already does so, whereas
    // GeometryListChunkSize includes it and has one header subtracted.
    if (!StreamWriteChunkHeader(stream, kChunkAtomicGroup, BodySize(group, lists), kChunkWriteVersion,
                                kChunkWriteBuild) ||
        !StreamWriteChunkHeader(stream, kChunkStruct, kCountsSize, kChunkWriteVersion, kChunkWriteBuild) ||
        !StreamWriteInt32(stream, &counts, kCountsSize) || !FrameListStreamWrite(&lists.frames, stream) ||
        !StreamWriteChunkHeader(stream, kChunkGeometryList, GeometryListChunkSize(lists) - kChunkHeaderSize,
                                kChunkWriteVersion, kChunkWriteBuild) ||
        !StreamWriteChunkHeader(stream, kChunkStruct, kIndexSize, kChunkWriteVersion, kChunkWriteBuild) ||
        !StreamWriteInt32(stream, &lists.geometries.count, kIndexSize)) {
        return false;
    }
    for (std::int32_t i = 0; i < lists.geometries.count; ++i) {
        if (!GeometryStreamWrite(lists.geometries.geometries[i], stream)) {
            return false;
        }
    }
    // Starts as not failed, so a kind with no objects leaves the flag alone and the next kind is
    // written.
    PartWriter writer{stream, &lists, false};
    AtomicGroupForAllAtomics(mutableGroup, &WriteAtomicPart, &writer);
    if (!writer.failed) {
        AtomicGroupForAllLights(mutableGroup, &WriteLightPart, &writer);
    }
    if (!writer.failed) {
        AtomicGroupForAllCameras(mutableGroup, &WriteCameraPart, &writer);
    }
    return !writer.failed && PluginRegistryWriteDataChunks(AtomicGroupRegistry(), stream, group);
}

// Reading: the frame list, whose first frame is the group's and whose other frames must all hang
// below it, so that destroying the group's hierarchy leaves none behind.
bool ReadFrames(Stream* stream, AtomicGroup* group, GroupLists* lists)
{
    if (!StreamFindChunk(stream, kChunkFrameList, nullptr, nullptr) || !FrameListStreamRead(stream, &lists->frames)) {
        return false;
    }
    // An empty list leaves the group without a frame. Lights and cameras then fail in
    // ReadFrameOfPart, as no index is below a count of zero.
    if (lists->frames.count == 0) {
        return true;
    }
    // Handing over the first frame at once lets AtomicGroupDestroy free the hierarchy if a later
    // part fails.
    AtomicGroupSetFrame(group, lists->frames.frames[0]);
    // Children follow their parents in the list, so walking backwards never meets a frame that an
    // earlier step destroyed.
    bool oneRoot = true;
    for (std::int32_t i = lists->frames.count - 1; i > 0; --i) {
        Frame* frame = lists->frames.frames[i];
        // A frame that is its own root heads a separate hierarchy. With frames 0 and 1 as roots
        // and 2 below 1, the walk passes 2, destroys 1 together with 2, and the read fails; frame
        // 0 is left to the group.
        if (frame->root == frame) {
            FrameDestroyHierarchy(frame);
            oneRoot = false;
        }
    }
    return oneRoot;
}

bool ReadGeometries(Stream* stream, GroupLists* lists)
{
    std::uint32_t listSize;
    std::uint32_t structSize;
    std::int32_t count;
    if (!StreamFindChunk(stream, kChunkGeometryList, &listSize, nullptr) ||
        !StreamFindChunk(stream, kChunkStruct, &structSize, nullptr)) {
        return false;
    }
    // Every geometry is a chunk of its own after the struct, at least its header.
    const std::uint64_t left = listSize < kChunkHeaderSize + structSize ? 0 : listSize - kChunkHeaderSize - structSize;
    // The struct may be longer than the count, and the rest of it is skipped. The count is checked
    // against the bytes left in the list before it decides the size of the array.
    if (structSize < kIndexSize || !StreamReadInt32(stream, &count, kIndexSize) ||
        !StreamSkip(stream, structSize - kIndexSize) || !CountFits(count, kChunkHeaderSize, left) ||
        !StreamMayHold(stream, left)) {
        return false;
    }
    lists->geometries.geometries = static_cast<Geometry**>(
        MemoryAlloc(sizeof(Geometry*) * static_cast<std::size_t>(count) + 1, kHintGeometryList));
    if (!lists->geometries.geometries) {
        return false;
    }
    for (std::int32_t i = 0; i < count; ++i) {
        Geometry* geometry =
            StreamFindChunk(stream, kChunkGeometry, nullptr, nullptr) ? GeometryStreamRead(stream) : nullptr;
        if (!geometry) {
            return false;
        }
        // The count grows only once a geometry is stored, so after a failure ReleaseLists destroys
        // exactly those that were read.
        lists->geometries.geometries[lists->geometries.count++] = geometry;
    }
    return true;
}

// Each atomic joins the group as soon as it is read, so a later failure destroys it with the
// group. Adding at the head reverses the order: A, B, C in the file become C, B, A in the list.
bool ReadAtomics(Stream* stream, AtomicGroup* group, const GroupLists& lists, std::int32_t count)
{
    for (std::int32_t i = 0; i < count; ++i) {
        if (!StreamFindChunk(stream, kChunkAtomic, nullptr, nullptr)) {
            return false;
        }
        Atomic* atomic = AtomicStreamReadInGroup(stream, &lists.frames, &lists.geometries);
        if (!atomic) {
            return false;
        }
        AtomicGroupAddAtomic(group, atomic);
    }
    return true;
}

// The frame of a light or camera: a struct of one index into the frame list.
Frame* ReadFrameOfPart(Stream* stream, const GroupLists& lists)
{
    std::int32_t index;
    std::uint32_t length;
    if (!StreamReadStructChunk(stream, &index, kIndexSize, &length)) {
        return nullptr;
    }
    // Valid indexes run from 0 to count - 1: with three frames, 2 is accepted and 3 or -1 is
    // malformed.
    if (index < 0 || index >= lists.frames.count) {
        WorldReportMalformed();
        return nullptr;
    }
    return lists.frames.frames[index];
}

bool ReadLights(Stream* stream, AtomicGroup* group, const GroupLists& lists, std::int32_t count)
{
    for (std::int32_t i = 0; i < count; ++i) {
        // The frame index comes before the light's chunk, so it must be read first. A null frame
        // skips the light's read and ends the loop as a failure.
        Frame* frame = ReadFrameOfPart(stream, lists);
        Light* light =
            frame && StreamFindChunk(stream, kChunkLight, nullptr, nullptr) ? LightStreamRead(stream) : nullptr;
        if (!light) {
            return false;
        }
        LightSetFrame(light, frame);
        AtomicGroupAddLight(group, light);
    }
    return true;
}

bool ReadCameras(Stream* stream, AtomicGroup* group, const GroupLists& lists, std::int32_t count)
{
    for (std::int32_t i = 0; i < count; ++i) {
        Frame* frame = ReadFrameOfPart(stream, lists);
        Camera* camera =
            frame && StreamFindChunk(stream, kChunkCamera, nullptr, nullptr) ? CameraStreamRead(stream) : nullptr;
        if (!camera) {
            return false;
        }
        // Set through the framed object inside the camera, before the camera joins the group.
        FramedObjectSetFrame(&camera->object, frame);
        AtomicGroupAddCamera(group, camera);
    }
    return true;
}

}  // namespace

// The size excludes the group chunk's own header. Zero means the lists could not be built; a real
// body is never empty, since it holds at least the counts.
std::uint32_t AtomicGroupStreamGetSize(const AtomicGroup* group)
{
    GroupLists lists;
    if (!MakeLists(group, &lists)) {
        return 0;
    }
    const std::uint32_t size = BodySize(group, lists);
    ReleaseLists(&lists);
    return size;
}

// Builds the lists anew, so the group must not change between here and the end of the write.
const AtomicGroup* AtomicGroupStreamWrite(const AtomicGroup* group, Stream* stream)
{
    GroupLists lists;
    if (!MakeLists(group, &lists)) {
        return nullptr;
    }
    const bool written = WriteGroup(group, lists, stream);
    ReleaseLists(&lists);
    return written ? group : nullptr;
}

AtomicGroup* AtomicGroupStreamRead(Stream* stream)
{
    GroupCounts counts;
    std::uint32_t length;
    if (!StreamReadStructChunk(stream, &counts, kCountsSize, &length)) {
        return nullptr;
    }
    // Checked before the group exists, because the read loops would take a negative count as
    // nothing to read.
    if (counts.atomics < 0 || counts.lights < 0 || counts.cameras < 0) {
        WorldReportMalformed();
        return nullptr;
    }
    AtomicGroup* group = AtomicGroupCreate();
    if (!group) {
        return nullptr;
    }
    GroupLists lists{{nullptr, 0}, {nullptr, 0}};
    // The order is that of the file, and atomics, lights and cameras need the lists filled by the
    // first two steps. The first failure skips the rest.
    const bool read = ReadFrames(stream, group, &lists) && ReadGeometries(stream, &lists) &&
                      ReadAtomics(stream, group, lists, counts.atomics) &&
                      ReadLights(stream, group, lists, counts.lights) &&
                      ReadCameras(stream, group, lists, counts.cameras);
    // Released on success and failure alike. The atomics keep their geometries through their own
    // references, and a geometry that no atomic took loses its last one here.
    ReleaseLists(&lists);
    if (!read || !PluginRegistryReadDataChunks(AtomicGroupRegistry(), stream, group)) {
        WorldReportMalformed();
        // Takes along the parts added so far, and the frames if the group has received its root.
        AtomicGroupDestroy(group);
        return nullptr;
    }
    return group;
}

// Passes the counts on as read: unlike AtomicGroupStreamRead, it does not reject negative ones.
// The buffer must have room for 12 bytes.
void* AtomicGroupStreamReadStruct(Stream* stream, void* buffer, std::uint32_t* length)
{
    return StreamReadStructChunk(stream, buffer, kCountsSize, length) ? buffer : nullptr;
}

}  // namespace ox
