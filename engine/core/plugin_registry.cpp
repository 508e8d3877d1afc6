/*
 * Gives plug-ins room inside engine objects. Each registration appends an entry to its registry's
 * linked list and gets a byte offset behind the room already given out. Objects are then
 * constructed and copied by walking the list forwards and destroyed by walking it backwards.
 * Entries come from one file-wide free list, so PluginRegistryOpen must come before the first
 * registration; PluginRegistryClose empties the registries that received entries. Each opening
 * also starts a new generation, against which stored offsets are checked.
 */
#include "engine/core/plugin_registry.h"

#include "engine/core/engine.h"
#include "engine/core/engine_instance.h"
#include "engine/core/error.h"
#include "engine/core/free_list.h"
#include "engine/core/plugin_offset.h"

namespace ox {

namespace {

// Added to the size of every chunk that is written, and only to those.
constexpr std::int32_t kChunkHeaderSize = 12;

std::uint32_t entriesPerBlock = 64;
std::uint32_t blocksToReserve = 1;
FreeList entryFreeListRecord;
FreeList* entryFreeList = nullptr;
// Counts the openings of the registries; 0 is no generation.
std::uint32_t generation = 0;

// In plain-allocation mode entries cannot be enumerated through the free list, so the registries
// that received entries are remembered here.
PluginRegistry** plainRegistries = nullptr;
std::int32_t plainRegistryCount = 0;

// The mode is told by which allocation function the engine instance holds. It must be the same at
// registration and at closing, or the remembered registries would not match the entries to free.
bool PlainAllocation()
{
    return engineInstance->freeListAlloc == &FreeListAllocUnpooled;
}

// Rounds up by division, so the alignment need not be a power of two. With an alignment of 8, 13
// becomes 20 / 8 * 8 = 16.
std::int32_t RoundToPluginAlignment(std::int32_t size)
{
    return (size + kPluginDataAlignment - 1) / kPluginDataAlignment * kPluginDataAlignment;
}

// Stands in for a missing constructor or destructor, so the walks can call without a null test.
// Returning the object, which is not null, counts as a successful construction.
void* ReturnObject(void* object, std::int32_t, std::int32_t)
{
    return object;
}

void* ReturnDestination(void* destination, const void*, std::int32_t, std::int32_t)
{
    return destination;
}

// Forgets the entries without freeing them and takes back the room they had. The size limit and
// the fixed mark stay as they are.
void ResetRegistry(PluginRegistry* registry)
{
    registry->totalSize = registry->baseSize;
    registry->first = nullptr;
    registry->last = nullptr;
}

bool RememberPlainRegistry(PluginRegistry* registry)
{
    // Each registry is kept once, however many plug-ins it gets; a second mention would release
    // its entries twice.
    for (std::int32_t i = 0; i < plainRegistryCount; ++i) {
        if (plainRegistries[i] == registry) {
            return true;
        }
    }
    auto* grown = static_cast<PluginRegistry**>(
        MemoryRealloc(plainRegistries, sizeof(PluginRegistry*) * (plainRegistryCount + 1), kMemoryHintEngine));
    // The list pointer is replaced only after the growth succeeded, so a failure leaves the
    // registries remembered so far in place.
    if (grown == nullptr) {
        return false;
    }
    plainRegistries = grown;
    plainRegistries[plainRegistryCount++] = registry;
    return true;
}

// An id occurs at most once in a registry, because PluginRegistryAddPlugin refuses duplicates, so
// the first match is the only one.
PluginEntry* FindEntry(const PluginRegistry* registry, std::uint32_t pluginId)
{
    for (PluginEntry* entry = registry->first; entry != nullptr; entry = entry->next) {
        if (entry->pluginId == pluginId) {
            return entry;
        }
    }
    return nullptr;
}

// Installs callbacks on a registered id; returns its offset, or -1 when the id is not registered.
template <typename Install>
std::int32_t InstallOnEntry(PluginRegistry* registry, std::uint32_t pluginId, Install install)
{
    PluginEntry* entry = FindEntry(registry, pluginId);
    if (entry == nullptr) {
        return -1;
    }
    install(entry);
    return entry->offset;
}

void ReleaseEntry(void* entry, void*)
{
    // Called for each used entry, so a registry with several is reset several times, to the same
    // state. The registry is read from the entry and must be reached before the entry is freed.
    ResetRegistry(static_cast<PluginEntry*>(entry)->registry);
    FreeListFree(entryFreeList, entry);
}

void ReleasePlainRegistries()
{
    for (std::int32_t i = 0; i < plainRegistryCount; ++i) {
        PluginEntry* entry = plainRegistries[i]->first;
        while (entry != nullptr) {
            // Read first, since the entry is gone after the free.
            PluginEntry* next = entry->next;
            FreeListFree(entryFreeList, entry);
            entry = next;
        }
        // A registry can be remembered without having an entry, when its registration failed later
        // on. The loop above then does nothing.
        ResetRegistry(plainRegistries[i]);
    }
    MemoryFree(plainRegistries);
    plainRegistries = nullptr;
    plainRegistryCount = 0;
}

// Runs the destructors from the given entry back to the first.
void DestroyBackFrom(const PluginEntry* entry, void* object)
{
    for (; entry != nullptr; entry = entry->previous) {
        entry->destructor(object, entry->offset, entry->size);
    }
}

}  // namespace

// The numbers are only stored here; they take effect at the next PluginRegistryOpen.
int PluginRegistrySetFreeListParams(std::int32_t perBlock, std::int32_t toReserve)
{
    entriesPerBlock = static_cast<std::uint32_t>(perBlock);
    blocksToReserve = static_cast<std::uint32_t>(toReserve);
    return 1;
}

int PluginRegistryOpen()
{
    // Raised before the free list is made, so offsets of an earlier opening are out of date even
    // if this one fails.
    ++generation;
    entryFreeList = FreeListCreateFull(sizeof(PluginEntry), entriesPerBlock, alignof(PluginEntry), blocksToReserve,
                                       &entryFreeListRecord, kMemoryHintEngine);
    return entryFreeList != nullptr ? 1 : 0;
}

PluginOffset PluginOffsetOfThisGeneration(std::int32_t offset)
{
    return PluginOffset{offset, generation};
}

std::int32_t PluginOffsetGet(PluginOffset offset)
{
    // An offset 24 given in generation 2 reads as 24 during that generation and as -1 once the
    // registries have been opened a third time.
    return offset.generation == generation ? offset.offset : -1;
}

int PluginRegistryClose()
{
    // Closing twice, or without an opening, succeeds and does nothing.
    if (entryFreeList == nullptr) {
        return 1;
    }
    // The entries must be released while the free list still exists. In plain mode they are found
    // through the remembered registries, otherwise through the free list itself.
    if (PlainAllocation()) {
        ReleasePlainRegistries();
    } else {
        FreeListForAllUsed(entryFreeList, &ReleaseEntry, nullptr);
    }
    FreeListDestroy(entryFreeList);
    entryFreeList = nullptr;
    return 1;
}

std::int32_t PluginRegistryAddPlugin(PluginRegistry* registry, std::int32_t size, std::uint32_t pluginId,
                                     PluginObjectConstructor constructor, PluginObjectDestructor destructor,
                                     PluginObjectCopy copy)
{
    if (entryFreeList == nullptr || size < 0) {
        return -1;
    }
    // Refused once the engine is open: room added now would lie beyond the end of objects made
    // with the smaller total size.
    if (EngineGetOpenCount() != 0) {
        ErrorReport(kPluginIdCore, kErrorPluginRegistrationRefused);
        return -1;
    }
    // Done before the entry exists, so that no entry can be missing from the release at closing.
    if (PlainAllocation() && !RememberPlainRegistry(registry)) {
        return -1;
    }
    // A repeated id records an error yet returns the offset of the first registration, so the
    // return value alone does not show the refusal. The first callbacks and size stay in force.
    if (const PluginEntry* existing = FindEntry(registry, pluginId)) {
        ErrorReport(kPluginIdCore, kErrorPluginRegistrationRefused);
        return existing->offset;
    }
    // With an alignment of 8, a total of 20 and a request of 10 bytes, the offset is 24 and the
    // new total 24 + 16 = 40.
    const std::int64_t offset = RoundToPluginAlignment(registry->totalSize);
    const std::int64_t newTotal = offset + RoundToPluginAlignment(size);
    // A limit of 0 or less means none. Reaching the limit exactly is allowed.
    if (newTotal > INT32_MAX || (registry->sizeLimit > 0 && registry->sizeLimit < newTotal)) {
        return -1;
    }
    auto* entry = static_cast<PluginEntry*>(FreeListAlloc(entryFreeList, kMemoryHintEngine));
    if (entry == nullptr) {
        return -1;
    }
    // Changed only after the entry was allocated, so a failed registration uses up no room.
    registry->totalSize = static_cast<std::int32_t>(newTotal);
    *entry = PluginEntry{static_cast<std::int32_t>(offset),
                         size,
                         pluginId,
                         nullptr,
                         nullptr,
                         nullptr,
                         nullptr,
                         nullptr,
                         constructor != nullptr ? constructor : &ReturnObject,
                         destructor != nullptr ? destructor : &ReturnObject,
                         copy != nullptr ? copy : &ReturnDestination,
                         nullptr,
                         registry->last,
                         registry};
    // Appending keeps the list in order of offset, which is also the order of construction.
    if (registry->last != nullptr) {
        registry->last->next = entry;
    } else {
        registry->first = entry;
    }
    registry->last = entry;
    return entry->offset;
}

std::int32_t PluginRegistryGetPluginOffset(const PluginRegistry* registry, std::uint32_t pluginId)
{
    const PluginEntry* entry = FindEntry(registry, pluginId);
    return entry != nullptr ? entry->offset : -1;
}

// Must come before registrations have enlarged the registry; afterwards it returns 0 and changes
// nothing. The room is counted on top of the base size: with no earlier limit, a base of 40 and
// room for 16 give a limit of 56.
int PluginRegistrySetStaticPluginsSize(PluginRegistry* registry, std::int32_t room)
{
    if (registry->totalSize != registry->baseSize) {
        return 0;
    }
    if (registry->sizeLimit <= 0 || room < registry->sizeLimit) {
        registry->sizeLimit = room + registry->totalSize;
    }
    registry->fixed = 1;
    return 1;
}

const PluginRegistry* PluginRegistryInitObject(const PluginRegistry* registry, void* object)
{
    for (const PluginEntry* entry = registry->first; entry != nullptr; entry = entry->next) {
        if (entry->constructor(object, entry->offset, entry->size) == nullptr) {
            // Starts at the previous entry, so the plug-in whose constructor failed is not
            // destroyed. If the third of three fails, the second and then the first are undone; if
            // the first fails, nothing is.
            DestroyBackFrom(entry->previous, object);
            return nullptr;
        }
    }
    return registry;
}

// Last to first, so a plug-in may still use the data of those registered before it while it is
// being destroyed.
const PluginRegistry* PluginRegistryDeInitObject(const PluginRegistry* registry, void* object)
{
    DestroyBackFrom(registry->last, object);
    return registry;
}

const PluginRegistry* PluginRegistryCopyObject(const PluginRegistry* registry, void* destination, const void* source)
{
    bool copied = true;
    for (const PluginEntry* entry = registry->first; entry != nullptr; entry = entry->next) {
        // The copy stands before the && so that it runs for every plug-in even after one has
        // failed. A null result means at least one failure, not that copying stopped there.
        copied = entry->copy(destination, source, entry->offset, entry->size) != nullptr && copied;
    }
    return copied ? registry : nullptr;
}

// Sets all three callbacks together, so a null replaces an earlier callback. The plug-in must
// already be registered in this registry; otherwise -1 comes back and nothing is installed.
std::int32_t PluginRegistryAddPluginStream(PluginRegistry* registry, std::uint32_t pluginId, PluginDataChunkRead read,
                                           PluginDataChunkWrite write, PluginDataChunkGetSize getSize)
{
    return InstallOnEntry(registry, pluginId, [&](PluginEntry* entry) {
        entry->read = read;
        entry->write = write;
        entry->getSize = getSize;
    });
}

std::int32_t PluginRegistryAddPluginStreamAlwaysCallback(PluginRegistry* registry, std::uint32_t pluginId,
                                                         PluginDataChunkAlways always)
{
    return InstallOnEntry(registry, pluginId, [&](PluginEntry* entry) { entry->always = always; });
}

std::int32_t PluginRegistryAddPluginRightsCallback(PluginRegistry* registry, std::uint32_t pluginId,
                                                   PluginDataChunkRights rights)
{
    return InstallOnEntry(registry, pluginId, [&](PluginEntry* entry) { entry->rights = rights; });
}

// Null has three causes that the caller cannot tell apart: the id is not registered, it has no
// rights callback, or the callback answered 0.
const PluginRegistry* PluginRegistryInvokeRights(const PluginRegistry* registry, std::uint32_t pluginId, void* object,
                                                 std::uint32_t value)
{
    const PluginEntry* entry = FindEntry(registry, pluginId);
    if (entry == nullptr || entry->rights == nullptr || entry->rights(object, entry->offset, entry->size, value) == 0) {
        return nullptr;
    }
    return registry;
}

std::int32_t PluginRegistryGetDataChunksSize(const PluginRegistry* registry, const void* object)
{
    std::int32_t total = 0;
    for (const PluginEntry* entry = registry->first; entry != nullptr; entry = entry->next) {
        if (entry->getSize != nullptr) {
            const std::int32_t body = entry->getSize(object, entry->offset, entry->size);
            // A chunk with no body is left out together with its header. Bodies of 20, 0 and 8
            // bytes give 32 + 0 + 20 = 52, and a negative size counts as empty.
            if (body > 0) {
                total += body + kChunkHeaderSize;
            }
        }
    }
    return total;
}

}  // namespace ox
