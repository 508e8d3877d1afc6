/*
 * Declares an array whose elements are raw bytes of one fixed size, handed out as untyped pointers
 * that stay valid only until the array next grows.
 */
#pragma once

#include <cstdint>

#include "engine/core/memory.h"

namespace ox {

// A growable array of fixed-size elements.
struct DynamicArray {
    void* data;
    std::int32_t count;
    // Counted in elements, not bytes, like count.
    std::int32_t capacity;
    std::int32_t elementSize;
};

DynamicArray* DynamicArrayCreate(std::int32_t elementSize, MemoryHint hint);
void* DynamicArrayAdd(DynamicArray* array, MemoryHint hint);
void* DynamicArrayAddMany(DynamicArray* array, std::int32_t n, MemoryHint hint);
int DynamicArrayRemoveAt(DynamicArray* array, std::int32_t index);
void DynamicArrayRemoveLast(DynamicArray* array, std::int32_t n);
void DynamicArrayEmpty(DynamicArray* array);
std::int32_t DynamicArrayGetCount(const DynamicArray* array);
void* DynamicArrayGetData(const DynamicArray* array);
void* DynamicArrayGetStorage(const DynamicArray* array);
void* DynamicArrayGetItem(const DynamicArray* array, std::int32_t index);
void* DynamicArrayGetEnd(const DynamicArray* array);
// Destroys the array object but passes its element block to the caller, or returns null if it was
// empty.
void* DynamicArrayDetachData(DynamicArray* array);
int DynamicArrayFreeData(void* storage);
int DynamicArrayDestroy(DynamicArray* array);

}  // namespace ox
