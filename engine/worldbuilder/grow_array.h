#pragma once
// A growable array of plain records in engine memory, for the builder's working data: the items,
// how many are used and how many fit. Growing never leaves the array half changed: on failure the
// old items stay where they were.

#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

#include "engine/core/memory.h"

namespace ox {

template <typename T> struct GrowArray {
    static_assert(std::is_trivially_copyable_v<T>, "the items are moved as bytes");
    T* items = nullptr;
    std::int32_t count = 0;
    std::int32_t capacity = 0;
};

// Room for at least capacity items; false when the memory cannot be had.
template <typename T> bool GrowArrayReserve(GrowArray<T>* array, std::int64_t capacity, MemoryHint hint)
{
    if (capacity <= array->capacity) {
        return true;
    }
    constexpr std::int64_t kMost = std::numeric_limits<std::int32_t>::max() / static_cast<std::int64_t>(sizeof(T));
    if (capacity > kMost) {
        return false;
    }
    void* grown = MemoryRealloc(array->items, static_cast<std::size_t>(capacity) * sizeof(T), hint);
    if (!grown) {
        return false;
    }
    array->items = static_cast<T*>(grown);
    array->capacity = static_cast<std::int32_t>(capacity);
    return true;
}

// Room for count more items, growing by at least step; false when the memory cannot be had.
template <typename T>
bool GrowArrayMakeRoom(GrowArray<T>* array, std::int32_t count, std::int32_t step, MemoryHint hint)
{
    const std::int64_t needed = std::int64_t{array->count} + count;
    if (needed <= array->capacity) {
        return true;
    }
    const std::int64_t grown =
        std::int64_t{array->capacity} + (step > array->capacity / 4 ? step : array->capacity / 4);
    return GrowArrayReserve(array, needed > grown ? needed : grown, hint);
}

// The new last item, zeroed, or null when the array cannot grow.
template <typename T> T* GrowArrayAppend(GrowArray<T>* array, MemoryHint hint, std::int32_t step = 16)
{
    if (!GrowArrayMakeRoom(array, 1, step, hint)) {
        return nullptr;
    }
    T* item = &array->items[array->count++];
    std::memset(static_cast<void*>(item), 0, sizeof(T));
    return item;
}

template <typename T> void GrowArrayFree(GrowArray<T>* array)
{
    MemoryFree(array->items);
    *array = GrowArray<T>{};
}

}  // namespace ox
