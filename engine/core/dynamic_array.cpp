/*
 * Implements a growable array as a small header object plus a separately allocated block of
 * elements. Both add functions go through Append, which grows the block if told to and returns the
 * address of the new, uninitialised elements for the caller to fill. Growth may move the block, so
 * element pointers taken earlier must not be used after an add. Removing elements lowers the count
 * but does not shrink the block.
 */
#include "engine/core/dynamic_array.h"

#include <climits>
#include <cstring>

#include "engine/core/error.h"

namespace ox {

namespace {

constexpr std::int32_t kInitialCapacity = 20;

char* ElementAddress(const DynamicArray* array, std::int32_t index)
{
    return static_cast<char*>(array->data) + static_cast<std::size_t>(index) * array->elementSize;
}

// Grows the storage to the new capacity; false (with the out-of-memory error) leaves the array as it was.
bool Grow(DynamicArray* array, std::int64_t newCapacity, MemoryHint hint)
{
    // Computed in 64 bits so the product cannot wrap. A size above INT32_MAX is treated as out of
    // memory without trying the allocation.
    const std::int64_t bytes = newCapacity * array->elementSize;
    void* data = bytes <= INT32_MAX ? MemoryRealloc(array->data, static_cast<std::size_t>(bytes), hint) : nullptr;
    if (data == nullptr) {
        ErrorReport(kPluginIdCore, kErrorOutOfMemory);
        return false;
    }
    array->data = data;
    array->capacity = static_cast<std::int32_t>(newCapacity);
    return true;
}

void* Append(DynamicArray* array, std::int32_t n, bool mustGrow, std::int64_t grownCapacity, MemoryHint hint)
{
    if (mustGrow && !Grow(array, grownCapacity, hint)) {
        return nullptr;
    }
    // Taken after growing, because the block may have moved, and before the count changes, so it
    // addresses the first new element.
    char* first = ElementAddress(array, array->count);
    array->count += n;
    return first;
}

}  // namespace

DynamicArray* DynamicArrayCreate(std::int32_t elementSize, MemoryHint hint)
{
    if (elementSize <= 0) {
        ErrorReport(kPluginIdCore, kErrorInvalidArgument);
        return nullptr;
    }
    auto* array = static_cast<DynamicArray*>(MemoryAlloc(sizeof(DynamicArray), kMemoryHintObject));
    if (array == nullptr) {
        ErrorReport(kPluginIdCore, kErrorOutOfMemory);
        return nullptr;
    }
    array->data = MemoryAlloc(static_cast<std::size_t>(kInitialCapacity) * elementSize, hint | kMemoryHintGrow);
    if (array->data == nullptr) {
        // The header is released here, so a failed create leaves nothing allocated.
        MemoryFree(array);
        ErrorReport(kPluginIdCore, kErrorOutOfMemory);
        return nullptr;
    }
    array->count = 0;
    array->capacity = kInitialCapacity;
    array->elementSize = elementSize;
    return array;
}

void* DynamicArrayAdd(DynamicArray* array, MemoryHint hint)
{
    // Grows by a quarter when full: 20 becomes 25, then 31.
    return Append(array, 1, array->count >= array->capacity, std::int64_t{array->capacity} + array->capacity / 4, hint);
}

void* DynamicArrayAddMany(DynamicArray* array, std::int32_t n, MemoryHint hint)
{
    if (n < 0) {
        ErrorReport(kPluginIdCore, kErrorInvalidArgument);
        return nullptr;
    }
    // Grows even when the new elements would exactly fill the block: with 15 of 20 used, adding 5
    // raises the capacity to 20 + 5 + 5 = 30.
    return Append(array, n, std::int64_t{array->count} + n >= array->capacity,
                  std::int64_t{array->capacity} + array->capacity / 4 + n, hint);
}

int DynamicArrayRemoveAt(DynamicArray* array, std::int32_t index)
{
    // Closes the gap and keeps the order; removing index 1 of 5 moves three elements. The ranges
    // overlap, hence memmove. The index must lie between 0 and count - 1, as it is not checked.
    std::memmove(ElementAddress(array, index), ElementAddress(array, index + 1),
                 static_cast<std::size_t>(array->count - index - 1) * array->elementSize);
    --array->count;
    return 1;
}

void DynamicArrayRemoveLast(DynamicArray* array, std::int32_t n)
{
    // The caller must keep n between 0 and the count.
    array->count -= n;
}

void DynamicArrayEmpty(DynamicArray* array)
{
    array->count = 0;
}

std::int32_t DynamicArrayGetCount(const DynamicArray* array)
{
    return array->count;
}

void* DynamicArrayGetData(const DynamicArray* array)
{
    // An empty array gives null here although its block exists; DynamicArrayGetStorage returns the
    // block regardless.
    return array->count == 0 ? nullptr : array->data;
}

void* DynamicArrayGetStorage(const DynamicArray* array)
{
    return array->data;
}

void* DynamicArrayGetItem(const DynamicArray* array, std::int32_t index)
{
    return ElementAddress(array, index);
}

void* DynamicArrayGetEnd(const DynamicArray* array)
{
    // One past the last element, so it bounds a loop and must not be dereferenced.
    return ElementAddress(array, array->count);
}

void* DynamicArrayDetachData(DynamicArray* array)
{
    // Both fields are read before the header is freed. The caller then owns the block and releases
    // it with DynamicArrayFreeData; an empty array's block is freed here and null returned.
    void* data = array->data;
    const bool empty = array->count == 0;
    MemoryFree(array);
    if (empty) {
        MemoryFree(data);
        return nullptr;
    }
    return data;
}

int DynamicArrayFreeData(void* storage)
{
    MemoryFree(storage);
    return 1;
}

int DynamicArrayDestroy(DynamicArray* array)
{
    MemoryFree(array->data);
    MemoryFree(array);
    return 1;
}

}  // namespace ox
