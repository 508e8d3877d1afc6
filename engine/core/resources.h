#pragma once
// The resources arena (engine plug-in 0x40B): one preallocated block from which render code takes
// cache entries that it can rebuild at will. Entries sit on two lists, the current frame's and the
// older ones; when the arena is full the least recently put entry is evicted: its destroy function
// runs and its owner's reference is cleared. An owner must therefore expect its reference to become
// null at any allocation by another owner, and keep the entry's address nowhere else.

#include <cstddef>
#include <cstdint>

#include "engine/core/list_link.h"

namespace ox {

struct Arena;
struct ResourceEntry;

using ResourceDestroyFunction = void (*)(ResourceEntry* entry);

// The header of every entry; the caller's bytes follow it.
struct ResourceEntry {
    ListLink link;     // link.next is null for an entry that lives outside the arena
    std::size_t size;  // bytes asked for
    void* owner;
    ResourceEntry** ownerReference;  // cleared when the entry is evicted
    ResourceDestroyFunction destroy;
};

// The module's area in the engine instance.
struct ResourcesModule {
    std::size_t arenaSize;
    std::size_t bytesInUse;    // the sizes of all live entries
    std::size_t bytesEvicted;  // from the current list since the last frame change
    Arena* arena;              // null for size 0
    ListLink listA;
    ListLink listB;
    ListLink* current;  // new and reused entries go to its head
    ListLink* older;    // eviction takes its tail first
};

inline void* ResourceEntryData(ResourceEntry* entry)
{
    return entry + 1;
}

void* ResourcesModuleOpen(void* instance, std::int32_t offset, std::int32_t size);
void* ResourcesModuleClose(void* instance, std::int32_t offset, std::int32_t size);
// Null while the module is closed.
ResourcesModule* ResourcesModuleData();

// Room for size bytes behind the header, evicting from the cold end until it fits; the owner's
// reference is set to the entry. Null with error 12 (the reference cleared) when nothing is left to
// evict.
ResourceEntry* ResourcesAllocateEntry(void* owner, ResourceEntry** ownerReference, std::size_t size,
                                      ResourceDestroyFunction destroy);
// An owner that finds its entry still alive marks it used in this frame.
ResourceEntry* ResourcesUseEntry(ResourceEntry* entry);
int ResourcesFreeEntry(ResourceEntry* entry);
// Every entry freed as ResourcesFreeEntry does.
int ResourcesEmptyArena();
// Called when a raster is shown: the current list goes in front of the older ones.
int ResourcesNextFrame();

// Before the module opens only the engine's setting changes; afterwards the arena is emptied and
// made again at the new size (0 with 0x80000013 or 12, the size then 0).
int ResourcesSetArenaSize(std::int32_t size);
std::int32_t ResourcesGetArenaSize();
// Bytes evicted from the current list since the last frame change plus the sizes of its entries.
std::size_t ResourcesGetArenaUsage();

}  // namespace ox
