#pragma once
// A growable heap of 32-byte granules that is emptied as a whole between uses (the pipeline heap).
// Memory comes in segments; each segment's block area holds a leading header, the blocks and a
// trailing header linking on to the next segment's area, so that the headers of all segments form
// one chain. The two sentinel headers are never free, which stops merges at segment edges. Free
// blocks are found through a table searched from its last entry back; every free block's header
// points at its table entry.

#include <cstddef>
#include <cstdint>

namespace ox {

struct BlockHeapBlock;

struct BlockHeapFreeEntry {
    std::size_t size;  // payload bytes
    BlockHeapBlock* block;
};

struct BlockHeapBlock {
    BlockHeapBlock* previous;
    BlockHeapBlock* next;
    std::size_t size;               // payload bytes, a multiple of 32
    BlockHeapFreeEntry* freeEntry;  // null while in use (and for the two sentinels)
};

static_assert(sizeof(BlockHeapBlock) == 32, "block headers take one granule");

struct BlockHeapSegment {
    BlockHeapBlock* area;  // on a 128-byte boundary inside the allocation
    std::size_t size;      // bytes of the block area
    BlockHeapSegment* next;
};

struct BlockHeap {
    std::size_t initialSize;     // at least 1024, a multiple of 32
    BlockHeapSegment* segments;  // newest first
    BlockHeapBlock* firstBlock;  // the newest segment's leading header
    BlockHeapFreeEntry* freeTable;
    std::int32_t tableCapacity;
    std::int32_t tableCount;
    std::int32_t segmentCount;
    std::int32_t used;  // set by any allocation, cleared by a reset
};

constexpr std::size_t kBlockHeapGranule = 32;
constexpr std::size_t kBlockHeapSmallestSize = 1024;

// Life: the record and one segment of the initial size; null with 0x80000013.
BlockHeap* BlockHeapCreate(std::size_t size);
void BlockHeapDestroy(BlockHeap* heap);
// Every segment one free block again.
void BlockHeapReset(BlockHeap* heap);

// Allocation in granules; null with 0x80000013 when no segment can be added. Realloc of null
// allocates.
void* BlockHeapAlloc(BlockHeap* heap, std::size_t size);
void* BlockHeapRealloc(BlockHeap* heap, void* payload, std::size_t size);
void BlockHeapFree(BlockHeap* heap, void* payload);

}  // namespace ox
