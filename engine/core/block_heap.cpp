#include "engine/core/block_heap.h"

#include <algorithm>
#include <cstring>

#include "engine/core/error.h"
#include "engine/core/memory.h"

namespace ox {

namespace {

constexpr MemoryHint kHintHeap = 0x40409;
constexpr MemoryHint kHintGrowing = 0x1030409;
constexpr std::size_t kAreaAlignment = 128;
// A leading header, the header of the one free block and a trailing header.
constexpr std::size_t kSegmentOverhead = 3 * sizeof(BlockHeapBlock);
// Allocation splits a block when more than this would remain; shrinking when at least this is given back.
constexpr std::size_t kSplitLeftover = 256;
constexpr std::int32_t kTableGrowth = 32;

std::size_t RoundUp(std::size_t size)
{
    return (std::max<std::size_t>(size, 1) + kBlockHeapGranule - 1) & ~(kBlockHeapGranule - 1);
}

BlockHeapBlock* HeaderOf(void* payload)
{
    return static_cast<BlockHeapBlock*>(payload) - 1;
}

void* PayloadOf(BlockHeapBlock* block)
{
    return block + 1;
}

BlockHeapBlock* BlockAfter(BlockHeapBlock* block, std::size_t payload)
{
    return reinterpret_cast<BlockHeapBlock*>(reinterpret_cast<char*>(block + 1) + payload);
}

void Link(BlockHeapBlock* first, BlockHeapBlock* second)
{
    first->next = second;
    second->previous = first;
}

// Grows the table to hold at least the given number of entries; the free blocks' references to
// their entries follow the move.
bool ReserveEntries(BlockHeap* heap, std::int32_t needed)
{
    if (needed <= heap->tableCapacity) {
        return true;
    }
    const std::int32_t capacity = (needed + kTableGrowth - 1) / kTableGrowth * kTableGrowth;
    auto* table = static_cast<BlockHeapFreeEntry*>(
        MemoryRealloc(heap->freeTable, static_cast<std::size_t>(capacity) * sizeof(BlockHeapFreeEntry), kHintGrowing));
    if (table == nullptr) {
        ErrorReport(kPluginIdCore, kErrorOutOfMemory);
        return false;
    }
    heap->freeTable = table;
    heap->tableCapacity = capacity;
    for (std::int32_t i = 0; i < heap->tableCount; ++i) {
        table[i].block->freeEntry = &table[i];
    }
    return true;
}

bool AddEntry(BlockHeap* heap, BlockHeapBlock* block)
{
    if (!ReserveEntries(heap, heap->tableCount + 1)) {
        return false;
    }
    BlockHeapFreeEntry* entry = &heap->freeTable[heap->tableCount++];
    *entry = BlockHeapFreeEntry{block->size, block};
    block->freeEntry = entry;
    return true;
}

// The table's last entry takes the place of the removed one.
void RemoveEntry(BlockHeap* heap, BlockHeapFreeEntry* entry)
{
    entry->block->freeEntry = nullptr;
    BlockHeapFreeEntry* last = &heap->freeTable[--heap->tableCount];
    if (entry != last) {
        *entry = *last;
        entry->block->freeEntry = entry;
    }
}

void SetFreeSize(BlockHeapBlock* block, std::size_t size)
{
    block->size = size;
    block->freeEntry->size = size;
}

// The segment's area as one free block between its two sentinels (not entered in the table).
BlockHeapBlock* LayOutSegment(BlockHeapSegment* segment)
{
    BlockHeapBlock* leading = segment->area;
    BlockHeapBlock* block = leading + 1;
    BlockHeapBlock* trailing = BlockAfter(block, segment->size - kSegmentOverhead);
    leading->size = 0;
    leading->freeEntry = nullptr;
    trailing->size = 0;
    trailing->freeEntry = nullptr;
    block->size = segment->size - kSegmentOverhead;
    block->freeEntry = nullptr;
    Link(leading, block);
    Link(block, trailing);
    return block;
}

BlockHeapBlock* TrailingHeader(BlockHeapSegment* segment)
{
    return BlockAfter(segment->area + 1, segment->size - kSegmentOverhead);
}

// A new segment in front of the list; answers its free block, not yet in the table.
BlockHeapBlock* AddSegment(BlockHeap* heap, std::size_t size)
{
    // Room in the table for every segment's block keeps a reset from ever needing memory.
    if (!ReserveEntries(heap, std::max(heap->tableCount, heap->segmentCount) + 1)) {
        return nullptr;
    }
    auto* raw = static_cast<char*>(MemoryAlloc(size + sizeof(BlockHeapSegment) + kAreaAlignment - 1, kHintGrowing));
    if (raw == nullptr) {
        ErrorReport(kPluginIdCore, kErrorOutOfMemory);
        return nullptr;
    }
    auto* segment = reinterpret_cast<BlockHeapSegment*>(raw);
    const auto areaStart = reinterpret_cast<std::uintptr_t>(raw + sizeof(BlockHeapSegment));
    segment->area = reinterpret_cast<BlockHeapBlock*>((areaStart + kAreaAlignment - 1) & ~(kAreaAlignment - 1));
    segment->size = size;
    segment->next = heap->segments;
    BlockHeapBlock* block = LayOutSegment(segment);
    BlockHeapBlock* trailing = TrailingHeader(segment);
    trailing->next = heap->firstBlock;
    if (heap->firstBlock != nullptr) {
        heap->firstBlock->previous = trailing;
    }
    segment->area->previous = nullptr;
    heap->firstBlock = segment->area;
    heap->segments = segment;
    ++heap->segmentCount;
    return block;
}

// Cuts the block to its first `size` bytes; the rest becomes a block of its own behind it, in use.
BlockHeapBlock* SplitOff(BlockHeapBlock* block, std::size_t size)
{
    BlockHeapBlock* rest = BlockAfter(block, size);
    rest->size = block->size - size - sizeof(BlockHeapBlock);
    rest->freeEntry = nullptr;
    Link(rest, block->next);
    Link(block, rest);
    block->size = size;
    return rest;
}

// Hands out the block, splitting off what is left over when enough remains; the rest takes over the
// block's table entry.
void* Take(BlockHeap* heap, BlockHeapBlock* block, std::size_t size)
{
    BlockHeapFreeEntry* entry = block->freeEntry;
    if (block->size - size > kSplitLeftover) {
        BlockHeapBlock* rest = SplitOff(block, size);
        if (entry != nullptr) {
            entry->block = rest;
            entry->size = rest->size;
            rest->freeEntry = entry;
        } else {
            // A fresh segment's block: its table room was reserved with the segment.
            AddEntry(heap, rest);
        }
    } else if (entry != nullptr) {
        RemoveEntry(heap, entry);
    }
    block->freeEntry = nullptr;
    heap->used = 1;
    return PayloadOf(block);
}

void Release(BlockHeap* heap, BlockHeapBlock* block)
{
    BlockHeapBlock* previous = block->previous;
    BlockHeapBlock* next = block->next;
    const bool previousFree = previous->freeEntry != nullptr;
    const bool nextFree = next->freeEntry != nullptr;
    if (previousFree) {
        std::size_t size = previous->size + sizeof(BlockHeapBlock) + block->size;
        Link(previous, next);
        if (nextFree) {
            size += sizeof(BlockHeapBlock) + next->size;
            Link(previous, next->next);
            RemoveEntry(heap, next->freeEntry);
        }
        SetFreeSize(previous, size);
        return;
    }
    if (nextFree) {
        BlockHeapFreeEntry* entry = next->freeEntry;
        Link(block, next->next);
        entry->block = block;
        block->freeEntry = entry;
        SetFreeSize(block, block->size + sizeof(BlockHeapBlock) + next->size);
        return;
    }
    // Without table room the block stays in use until the next reset.
    AddEntry(heap, block);
}

}  // namespace

BlockHeap* BlockHeapCreate(std::size_t size)
{
    auto* heap = static_cast<BlockHeap*>(MemoryAlloc(sizeof(BlockHeap), kHintHeap));
    if (heap == nullptr) {
        ErrorReport(kPluginIdCore, kErrorOutOfMemory);
        return nullptr;
    }
    *heap = BlockHeap{};
    heap->initialSize = std::max(RoundUp(size), kBlockHeapSmallestSize);
    BlockHeapBlock* block = AddSegment(heap, heap->initialSize);
    if (block == nullptr || !AddEntry(heap, block)) {
        BlockHeapDestroy(heap);
        return nullptr;
    }
    return heap;
}

void BlockHeapDestroy(BlockHeap* heap)
{
    if (heap == nullptr) {
        return;
    }
    while (heap->segments != nullptr) {
        BlockHeapSegment* segment = heap->segments;
        heap->segments = segment->next;
        MemoryFree(segment);
    }
    MemoryFree(heap->freeTable);
    MemoryFree(heap);
}

void BlockHeapReset(BlockHeap* heap)
{
    heap->tableCount = 0;
    for (BlockHeapSegment* segment = heap->segments; segment != nullptr; segment = segment->next) {
        BlockHeapBlock* block = LayOutSegment(segment);
        BlockHeapFreeEntry* entry = &heap->freeTable[heap->tableCount++];
        *entry = BlockHeapFreeEntry{block->size, block};
        block->freeEntry = entry;
    }
    heap->used = 0;
}

void* BlockHeapAlloc(BlockHeap* heap, std::size_t size)
{
    const std::size_t wanted = RoundUp(size);
    for (std::int32_t i = heap->tableCount - 1; i >= 0; --i) {
        if (heap->freeTable[i].size >= wanted) {
            return Take(heap, heap->freeTable[i].block, wanted);
        }
    }
    BlockHeapBlock* block = AddSegment(heap, std::max(wanted + kSegmentOverhead, heap->initialSize));
    return block != nullptr ? Take(heap, block, wanted) : nullptr;
}

void* BlockHeapRealloc(BlockHeap* heap, void* payload, std::size_t size)
{
    if (payload == nullptr) {
        return BlockHeapAlloc(heap, size);
    }
    const std::size_t wanted = RoundUp(size);
    BlockHeapBlock* block = HeaderOf(payload);
    if (wanted <= block->size) {
        if (block->size - wanted >= kSplitLeftover) {
            Release(heap, SplitOff(block, wanted));
        }
        return payload;
    }
    BlockHeapBlock* next = block->next;
    if (next->freeEntry != nullptr && block->size + sizeof(BlockHeapBlock) + next->size >= wanted) {
        BlockHeapFreeEntry* entry = next->freeEntry;
        Link(block, next->next);
        block->size += sizeof(BlockHeapBlock) + next->size;
        if (block->size - wanted >= kSplitLeftover) {
            BlockHeapBlock* rest = SplitOff(block, wanted);
            entry->block = rest;
            entry->size = rest->size;
            rest->freeEntry = entry;
        } else {
            RemoveEntry(heap, entry);
        }
        heap->used = 1;
        return payload;
    }
    void* moved = BlockHeapAlloc(heap, wanted);
    if (moved == nullptr) {
        return nullptr;
    }
    std::memcpy(moved, payload, block->size);
    Release(heap, block);
    return moved;
}

void BlockHeapFree(BlockHeap* heap, void* payload)
{
    if (payload != nullptr) {
        Release(heap, HeaderOf(payload));
    }
}

}  // namespace ox
