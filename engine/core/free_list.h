#pragma once

#include <cstdint>

#include "engine/core/list_link.h"
#include "engine/core/memory.h"

namespace ox {

// A pool of fixed-size entries carved from blocks; each block holds its links, its count of entries
// in use, a bitmap of the entries in use (most significant bit first) and the entries.
struct FreeList {
    std::uint32_t entrySize;
    std::uint32_t entriesPerBlock;
    std::uint32_t bitmapBytes;
    std::uint32_t alignment;
    ListLink blocks;            // newest block first
    ListLink* roomBlock;        // every block before it is full; the head when none is known to have room
    ListLink* lastBlock;        // the block last freed into, tried first by the next release
    std::uint64_t newestOrder;  // blocks are numbered in list order, newest highest
    std::uint32_t flags;
    ListLink engineLink;  // in the engine's list of free lists
};

constexpr std::uint32_t kFreeListCallerRecord = 0x1;
constexpr std::uint32_t kFreeListFreeEmptyBlocks = 0x2;

FreeList* FreeListCreateFull(std::uint32_t entrySize, std::uint32_t entriesPerBlock, std::uint32_t alignment,
                             std::uint32_t blocksToReserve, FreeList* callerRecord, MemoryHint hint);
FreeList* FreeListCreate(std::uint32_t entrySize, std::uint32_t entriesPerBlock, std::uint32_t alignment,
                         MemoryHint hint);
int FreeListDestroy(FreeList* freeList);

// Reached through the engine instance, so that plain-allocation mode can replace them.
void* FreeListAlloc(FreeList* freeList, MemoryHint hint);
FreeList* FreeListFree(FreeList* freeList, void* entry);

// The pooled allocation and release, and their plain-allocation replacements.
void* FreeListAllocPooled(FreeList* freeList, MemoryHint hint);
FreeList* FreeListFreePooled(FreeList* freeList, void* entry);
void* FreeListAllocUnpooled(FreeList* freeList, MemoryHint hint);
FreeList* FreeListFreeUnpooled(FreeList* freeList, void* entry);

std::int32_t FreeListPurge(FreeList* freeList);
std::int32_t FreeListPurgeAll();
FreeList* FreeListForAllUsed(FreeList* freeList, void (*callback)(void* entry, void* data), void* data);
FreeList* FreeListSetFlags(FreeList* freeList, std::uint32_t flags);
std::uint32_t FreeListGetFlags(const FreeList* freeList);
void FreeListSetReserveBlocks(bool on);

// The engine's list of free lists and the free list of free lists, made and destroyed by the
// memory module.
int FreeListOpenModule();
void FreeListCloseModule();

}  // namespace ox
