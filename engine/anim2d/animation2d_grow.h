#pragma once
// Growing the plain arrays of the animation records: doubling, from four entries.

#include <cstddef>
#include <cstdint>

#include "engine/core/error.h"
#include "engine/core/memory.h"
#include "engine/toolkit2d/toolkit2d_ids.h"

namespace ox {

// Room for needed entries; false with the engine error set when memory ran out.
template <typename T> bool Animation2DGrow(T** items, std::int32_t* capacity, std::int32_t needed)
{
    if (needed <= *capacity) {
        return true;
    }
    std::int32_t bigger = *capacity < 4 ? 4 : *capacity;
    while (bigger < needed) {
        bigger *= 2;
    }
    void* grown = MemoryRealloc(*items, static_cast<std::size_t>(bigger) * sizeof(T), kHintToolkit2DGrow);
    if (grown == nullptr) {
        ErrorReport(kPluginIdToolkit2D, kErrorOutOfMemory);
        return false;
    }
    *items = static_cast<T*>(grown);
    *capacity = bigger;
    return true;
}

}  // namespace ox
