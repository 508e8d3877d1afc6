/*
 * Hands out memory from one caller-given region by keeping a doubly linked list of blocks in
 * address order, with each header directly in front of its payload. Allocation takes the first
 * free block that is large enough and splits it when enough is left over; freeing merges a block
 * with free neighbours, so two free blocks do not stay side by side. A payload leads back to its
 * header and from there to its arena, which is why freeing and resizing need no arena argument.
 * Nothing here takes a lock, so callers must not use one arena from several threads at once.
 */
#include "engine/core/arena_allocator.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace ox {

namespace {

// A block is split only when the rest would hold more than one granule of payload.
constexpr std::size_t kSplitExcess = 2 * kArenaGranule;
// One header and one granule of payload.
constexpr std::size_t kSmallestUsable = 2 * kArenaGranule;
// Leaves room for rounding up: the largest request rounds to 0xFFFFFFE0, which still fits the
// 32-bit size field.
constexpr std::size_t kLargestRequest = std::numeric_limits<std::uint32_t>::max() - kArenaGranule;

// Rounds up to a multiple of 32, so 33 becomes 64 while 64 stays 64. The mask works only because
// the granule is a power of two.
std::uintptr_t RoundUp(std::uintptr_t value)
{
    return (value + kArenaGranule - 1) & ~std::uintptr_t{kArenaGranule - 1};
}

ArenaBlock* HeaderOf(void* payload)
{
    return static_cast<ArenaBlock*>(payload) - 1;
}

ArenaBlock* BlockAfter(ArenaBlock* block, std::size_t payload)
{
    return reinterpret_cast<ArenaBlock*>(reinterpret_cast<char*>(block + 1) + payload);
}

ArenaBlock* FirstFreeFrom(ArenaBlock* block)
{
    while (block != nullptr && block->used != 0) {
        block = block->next;
    }
    return block;
}

void Unlink(ArenaBlock* block)
{
    // The previous block is not checked for null, so the first block must not be passed. Callers
    // only unlink a block that lies behind another.
    block->previous->next = block->next;
    if (block->next != nullptr) {
        block->next->previous = block->previous;
    }
}

// Cuts the block to `size` bytes; the rest becomes a used block behind it, for the caller to free.
ArenaBlock* SplitOff(ArenaBlock* block, std::size_t size)
{
    ArenaBlock* rest = BlockAfter(block, size);
    rest->arena = block->arena;
    // Must run before block->size is cut below, since the rest is worked out from the old size.
    rest->size = block->size - static_cast<std::uint32_t>(size + sizeof(ArenaBlock));
    rest->used = 1;
    rest->previous = block;
    rest->next = block->next;
    if (block->next != nullptr) {
        block->next->previous = rest;
    }
    block->next = rest;
    block->size = static_cast<std::uint32_t>(size);
    return rest;
}

// Absorbs the free block behind `block` into it.
void Absorb(ArenaBlock* block, ArenaBlock* next)
{
    block->size += static_cast<std::uint32_t>(sizeof(ArenaBlock)) + next->size;
    Unlink(next);
}

}  // namespace

Arena* ArenaInit(void* memory, std::size_t size)
{
    if (memory == nullptr || size < sizeof(Arena)) {
        return nullptr;
    }
    const auto start = reinterpret_cast<std::uintptr_t>(memory);
    const std::uintptr_t first = RoundUp(start + sizeof(Arena));
    const std::uintptr_t end = start + size;
    // Testing first against end comes before the subtraction, which would otherwise wrap to a huge
    // unsigned value.
    if (first >= end || end - first < kSmallestUsable) {
        return nullptr;
    }
    auto* arena = static_cast<Arena*>(memory);
    auto* block = reinterpret_cast<ArenaBlock*>(first);
    const std::size_t payload =
        std::min<std::size_t>((end - first - sizeof(ArenaBlock)) & ~(kArenaGranule - 1), kLargestRequest);
    *block = ArenaBlock{arena, nullptr, nullptr, static_cast<std::uint32_t>(payload), 0};
    arena->firstBlock = block;
    arena->firstFree = block;
    return arena;
}

void ArenaClose(Arena*) {}

void* ArenaAlloc(Arena* arena, std::size_t size)
{
    if (arena == nullptr || size > kLargestRequest) {
        return nullptr;
    }
    // A request for 0 bytes still gets a granule, so its payload has an address of its own.
    const std::size_t wanted = RoundUp(std::max<std::size_t>(size, 1));
    ArenaBlock* block = arena->firstFree;
    while (block != nullptr && (block->used != 0 || block->size < wanted)) {
        block = block->next;
    }
    if (block == nullptr) {
        return nullptr;
    }
    // For 32 wanted bytes, a free block of 128 is split and leaves 64 after the new header. A
    // block of 96 is handed out whole.
    if (block->size > wanted + kSplitExcess) {
        SplitOff(block, wanted)->used = 0;
    }
    block->used = 1;
    // A block taken from further on leaves a lower free block in place, so the reference moves
    // only when its own block was used.
    if (block == arena->firstFree) {
        arena->firstFree = FirstFreeFrom(block->next);
    }
    return block + 1;
}

void* ArenaCalloc(Arena* arena, std::size_t count, std::size_t size)
{
    // Dividing checks the product without computing it, so an overflowing count * size cannot pass
    // as a small request.
    if (size != 0 && count > kLargestRequest / size) {
        return nullptr;
    }
    void* payload = ArenaAlloc(arena, count * size);
    if (payload != nullptr) {
        std::memset(payload, 0, count * size);
    }
    return payload;
}

void ArenaFree(void* payload)
{
    if (payload == nullptr) {
        return;
    }
    ArenaBlock* block = HeaderOf(payload);
    Arena* arena = block->arena;
    block->used = 0;
    if (arena->firstFree == nullptr || block < arena->firstFree) {
        arena->firstFree = block;
    }
    // The next block is merged first, so the previous one then absorbs the combined size.
    // firstFree needs no further change, because a merge keeps the lower block and firstFree
    // already lies at or below it.
    if (block->next != nullptr && block->next->used == 0) {
        Absorb(block, block->next);
    }
    ArenaBlock* previous = block->previous;
    if (previous != nullptr && previous->used == 0) {
        Absorb(previous, block);
    }
}

void* ArenaRealloc(void* payload, std::size_t size)
{
    // Unlike the C library's realloc, a null payload is refused rather than treated as a new
    // allocation.
    if (payload == nullptr || size > kLargestRequest) {
        return nullptr;
    }
    const std::size_t wanted = RoundUp(std::max<std::size_t>(size, 1));
    ArenaBlock* block = HeaderOf(payload);
    Arena* arena = block->arena;
    ArenaBlock* next = block->next;
    if (wanted > block->size) {
        if (next == nullptr || next->used != 0 || block->size + sizeof(ArenaBlock) + next->size < wanted) {
            void* moved = ArenaAlloc(arena, wanted);
            if (moved != nullptr) {
                // The old block is smaller than the new one here, so its whole payload can be
                // copied. It is freed only afterwards, since freeing may merge it away.
                std::memcpy(moved, payload, block->size);
                ArenaFree(payload);
            }
            return moved;
        }
        Absorb(block, next);
        // The absorbed header no longer exists as a block, so firstFree must move on before
        // anything searches from it.
        if (arena->firstFree == next) {
            arena->firstFree = FirstFreeFrom(block->next);
        }
    }
    if (block->size > wanted + kSplitExcess) {
        // SplitOff marks the rest as used, so the ordinary free path can take it, merge it with a
        // free block behind it and lower firstFree if needed.
        ArenaFree(SplitOff(block, wanted) + 1);
    }
    return payload;
}

void ArenaGetStatistics(const Arena* arena, ArenaStatistics* statistics)
{
    *statistics = ArenaStatistics{};
    std::size_t smallestUsed = std::numeric_limits<std::size_t>::max();
    std::size_t smallestFree = smallestUsed;
    for (const ArenaBlock* block = arena->firstBlock; block != nullptr; block = block->next) {
        if (block->used != 0) {
            statistics->usedTotal += block->size;
            statistics->largestUsed = std::max<std::size_t>(statistics->largestUsed, block->size);
            smallestUsed = std::min<std::size_t>(smallestUsed, block->size);
        } else {
            statistics->freeTotal += block->size;
            statistics->largestFree = std::max<std::size_t>(statistics->largestFree, block->size);
            smallestFree = std::min<std::size_t>(smallestFree, block->size);
        }
    }
    // No block has an empty payload, so a total of 0 means there was no block of that kind and the
    // starting maximum must not be reported.
    statistics->smallestUsed = statistics->usedTotal != 0 ? smallestUsed : 0;
    statistics->smallestFree = statistics->freeTotal != 0 ? smallestFree : 0;
}

}  // namespace ox
