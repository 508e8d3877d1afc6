#pragma once
// A first-fit allocator inside one caller-given block: a header, then blocks on 32-byte boundaries
// in address order, each a 32-byte header and a payload of whole granules. The first-free reference
// always names the lowest free block, so a search never walks the used blocks in front of it.

#include <cstddef>
#include <cstdint>

namespace ox {

struct Arena;

struct ArenaBlock {
    Arena* arena;
    ArenaBlock* next;  // the block behind this one, null for the last
    ArenaBlock* previous;
    std::uint32_t size;  // payload bytes, a multiple of 32
    std::uint32_t used;
};

static_assert(sizeof(ArenaBlock) == 32, "arena block headers take one granule");

struct Arena {
    ArenaBlock* firstBlock;
    ArenaBlock* firstFree;  // null when every block is used
};

// Payload bytes, over all blocks; the smallest are 0 when there is no block of the kind.
struct ArenaStatistics {
    std::size_t usedTotal;
    std::size_t freeTotal;
    std::size_t largestUsed;
    std::size_t largestFree;
    std::size_t smallestUsed;
    std::size_t smallestFree;
};

constexpr std::size_t kArenaGranule = 32;

// Null when the memory holds fewer than 64 bytes from the first block boundary on.
Arena* ArenaInit(void* memory, std::size_t size);
// Nothing is held outside the caller's block.
void ArenaClose(Arena* arena);

// Null when no free block is large enough.
void* ArenaAlloc(Arena* arena, std::size_t size);
void* ArenaCalloc(Arena* arena, std::size_t count, std::size_t size);
// Grows in place into a free next block when it can; null (the payload kept) when nothing fits.
void* ArenaRealloc(void* payload, std::size_t size);
void ArenaFree(void* payload);

void ArenaGetStatistics(const Arena* arena, ArenaStatistics* statistics);

}  // namespace ox
