/*
 * Hands out fixed-size records from a free list that exists between open and close. The block
 * sizes are read when the list is made, so changed parameters leave a list that is already open as
 * it is.
 */
#include "engine/toolkit2d/record_pool.h"

#include "engine/core/engine_instance.h"
#include "engine/core/error.h"
#include "engine/core/free_list.h"
#include "engine/toolkit2d/toolkit2d_ids.h"

namespace ox {

namespace {

// Records hold pointers and engine matrices.
constexpr std::uint32_t kRecordAlignment = 16;

}  // namespace

bool RecordPoolOpen(RecordPool* pool)
{
    // Without this, opening twice would lose the pointer to the first list.
    RecordPoolClose(pool);
    pool->list =
        FreeListCreateFull(pool->entrySize, static_cast<std::uint32_t>(pool->entriesPerBlock), kRecordAlignment,
                           static_cast<std::uint32_t>(pool->blocksToReserve), nullptr, kHintToolkit2DModule);
    return pool->list != nullptr;
}

void RecordPoolClose(RecordPool* pool)
{
    if (pool->list != nullptr) {
        FreeListDestroy(pool->list);
        // The null marks the pool as closed: RecordPoolAlloc then refuses, and a second close does
        // nothing.
        pool->list = nullptr;
    }
}

std::int32_t RecordPoolSetParams(RecordPool* pool, std::int32_t entriesPerBlock, std::int32_t blocksToReserve)
{
    // Both values are checked before either is stored, so a refused call changes nothing.
    if (entriesPerBlock <= 0 || blocksToReserve < 0) {
        ErrorReport(kPluginIdToolkit2D, kErrorInvalidArgument);
        return 0;
    }
    pool->entriesPerBlock = entriesPerBlock;
    pool->blocksToReserve = blocksToReserve;
    return 1;
}

void* RecordPoolAlloc(RecordPool* pool)
{
    if (pool->list == nullptr) {
        ErrorReport(kPluginIdToolkit2D, kErrorInvalidArgument);
        return nullptr;
    }
    void* entry = engineInstance->freeListAlloc(pool->list, kHintToolkit2DRecord);
    if (entry == nullptr) {
        ErrorReport(kPluginIdToolkit2D, kErrorOutOfMemory);
    }
    return entry;
}

void RecordPoolFree(RecordPool* pool, void* entry)
{
    // The list is not tested here, so the pool must still be open when a record is given back.
    engineInstance->freeListFree(pool->list, entry);
}

}  // namespace ox
