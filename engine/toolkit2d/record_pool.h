#pragma once
// The free list of one toolkit module's records, with the sizes that its next open uses.

#include <cstdint>

namespace ox {

struct FreeList;

struct RecordPool {
    std::uint32_t entrySize;
    std::int32_t entriesPerBlock;
    std::int32_t blocksToReserve;
    FreeList* list;  // while the module is open
};

// Makes the free list (closing one still open); false when it cannot be made.
bool RecordPoolOpen(RecordPool* pool);
void RecordPoolClose(RecordPool* pool);
// Refused (0) unless there is at least one entry a block and no negative reserve.
std::int32_t RecordPoolSetParams(RecordPool* pool, std::int32_t entriesPerBlock, std::int32_t blocksToReserve);
// An entry, or null with the engine error set when the module is closed or memory ran out.
void* RecordPoolAlloc(RecordPool* pool);
void RecordPoolFree(RecordPool* pool, void* entry);

}  // namespace ox
