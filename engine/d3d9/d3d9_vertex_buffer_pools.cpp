/*
 * Carves managed vertex buffers into byte ranges, with one pool per vertex stride that holds its
 * buffers and a list of free ranges. An allocation takes the front of the first free range that is
 * large enough, or adds a buffer when there is none; a free merges the range with its neighbours
 * and lists it again. Buffers live until D3D9VertexBufferPoolsDestroy, even when wholly free. The
 * records come from free lists, so D3D9VertexBufferPoolsCreate must succeed before an allocation
 * can.
 */
#include "engine/d3d9/d3d9_vertex_buffer_pools.h"

#include <algorithm>

#include "engine/core/free_list.h"
#include "engine/d3d9/d3d9_device_state.h"
#include "engine/d3d9/d3d9_dynamic_vertex_buffers.h"
#include "engine/d3d9/d3d9_result.h"

namespace ox {

// D3D9VertexBufferPoolsDestroy clears the pointers but leaves defaultSize, so its value carries
// over to the next creation.
D3D9VertexBufferPools d3d9VertexBufferPools{nullptr, nullptr, nullptr, nullptr, nullptr, kD3D9DefaultManagedBufferSize};

namespace {

D3D9VertexBufferPools& pools = d3d9VertexBufferPools;

constexpr std::uint32_t kPoolsPerBlock = 16;
constexpr std::uint32_t kRangesPerBlock = 100;
constexpr std::uint32_t kBuffersPerBlock = 100;
constexpr std::uint32_t kDynamicsPerBlock = 42;

template <typename Record> Record* NewRecord(FreeList* list)
{
    return static_cast<Record*>(FreeListAlloc(list, kD3D9PoolRecordHint));
}

// The records hold pointers: they take the alignment of their type.
template <typename Record> FreeList* CreateList(std::uint32_t perBlock)
{
    return FreeListCreate(sizeof(Record), perBlock, alignof(Record), kD3D9PoolListHint);
}

D3D9VertexBufferPool* FindPool(UINT stride)
{
    for (D3D9VertexBufferPool* pool = pools.pools; pool != nullptr; pool = pool->next) {
        if (pool->stride == stride) {
            return pool;
        }
    }
    return nullptr;
}

// A new pool goes to the front of the list; when no record can be had the list is unchanged and
// the result is null.
D3D9VertexBufferPool* FindOrCreatePool(UINT stride)
{
    if (D3D9VertexBufferPool* pool = FindPool(stride)) {
        return pool;
    }
    auto* pool = NewRecord<D3D9VertexBufferPool>(pools.poolRecords);
    if (pool != nullptr) {
        *pool = D3D9VertexBufferPool{stride, nullptr, nullptr, pools.pools};
        pools.pools = pool;
    }
    return pool;
}

// Overwrites both links of the range, so callers may pass a record whose links are unset.
void PushRange(D3D9VertexBufferPool* pool, D3D9VertexBufferRange* range)
{
    range->previous = nullptr;
    range->next = pool->ranges;
    if (pool->ranges != nullptr) {
        pool->ranges->previous = range;
    }
    pool->ranges = range;
}

// A range without a previous one is the head, so the pool's own pointer moves instead. The record
// goes back to its free list and must not be read afterwards.
void DropRange(D3D9VertexBufferPool* pool, D3D9VertexBufferRange* range)
{
    if (range->previous != nullptr) {
        range->previous->next = range->next;
    } else {
        pool->ranges = range->next;
    }
    if (range->next != nullptr) {
        range->next->previous = range->previous;
    }
    FreeListFree(pools.rangeRecords, range);
}

// A new managed buffer of the pool, as one free range.
D3D9VertexBufferRange* AddBuffer(D3D9VertexBufferPool* pool, UINT size)
{
    // Rounded up to whole vertices: with a default of 131072 bytes and a stride of 24 this gives
    // 5462 vertices, 131088 bytes. The division needs a stride other than zero, which
    // D3D9VertexBufferAlloc has checked.
    const UINT defaultSize = (pools.defaultSize + pool->stride - 1) / pool->stride * pool->stride;
    // A request above the default gets a buffer of exactly its own size, which that request then
    // uses up.
    const UINT bufferSize = std::max(size, defaultSize);
    auto* range = NewRecord<D3D9VertexBufferRange>(pools.rangeRecords);
    auto* entry = NewRecord<D3D9BufferListEntry>(pools.bufferRecords);
    IDirect3DVertexBuffer9* buffer = nullptr;
    // The device is asked last, after both records are in hand, so a failure leaves no buffer to
    // release, just the records to give back.
    if (range == nullptr || entry == nullptr ||
        FAILED(d3d9Device.device->CreateVertexBuffer(bufferSize, D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, &buffer,
                                                     nullptr))) {
        if (range != nullptr) {
            FreeListFree(pools.rangeRecords, range);
        }
        if (entry != nullptr) {
            FreeListFree(pools.bufferRecords, entry);
        }
        return nullptr;
    }
    *entry = D3D9BufferListEntry{buffer, pool->buffers};
    pool->buffers = entry;
    *range = D3D9VertexBufferRange{0, bufferSize, buffer, nullptr, nullptr};
    PushRange(pool, range);
    return range;
}

// First fit, not best fit: the search starts at the range listed last and stops at the first one
// large enough.
D3D9VertexBufferRange* FindRange(D3D9VertexBufferPool* pool, UINT size)
{
    for (D3D9VertexBufferRange* range = pool->ranges; range != nullptr; range = range->next) {
        if (range->size >= size) {
            return range;
        }
    }
    return nullptr;
}

// A free range of the buffer that ends where the given one starts or starts where it ends.
D3D9VertexBufferRange* FindTouching(D3D9VertexBufferPool* pool, const D3D9VertexBufferRange& given)
{
    for (D3D9VertexBufferRange* range = pool->ranges; range != nullptr; range = range->next) {
        // Offsets can be compared within one buffer only, since each buffer counts from 0.
        if (range->buffer == given.buffer &&
            (range->offset + range->size == given.offset || given.offset + given.size == range->offset)) {
            return range;
        }
    }
    return nullptr;
}

// Takes the pointer by reference and clears it, so destroying twice, or after a creation that
// failed halfway, does no harm.
void DestroyList(FreeList*& list)
{
    if (list != nullptr) {
        FreeListDestroy(list);
        list = nullptr;
    }
}

}  // namespace

int D3D9VertexBufferPoolsCreate()
{
    D3D9VertexBufferPoolsDestroy();
    pools.poolRecords = CreateList<D3D9VertexBufferPool>(kPoolsPerBlock);
    pools.rangeRecords = CreateList<D3D9VertexBufferRange>(kRangesPerBlock);
    pools.bufferRecords = CreateList<D3D9BufferListEntry>(kBuffersPerBlock);
    pools.dynamicRecords = CreateList<D3D9DynamicVertexBuffer>(kDynamicsPerBlock);
    if (pools.poolRecords == nullptr || pools.rangeRecords == nullptr || pools.bufferRecords == nullptr ||
        pools.dynamicRecords == nullptr) {
        D3D9VertexBufferPoolsDestroy();
        return 0;
    }
    if (!D3D9RotatingBuffersCreate()) {
        D3D9VertexBufferPoolsDestroy();
        return 0;
    }
    return 1;
}

void D3D9VertexBufferPoolsDestroy()
{
    // The dynamic buffers go first because their records live in dynamicRecords, destroyed below.
    D3D9DynamicVertexBuffersDestroy();
    // This walk reads the pool and buffer records, so it has to finish before their lists are
    // destroyed. Ranges still held by callers must not be used after it.
    for (D3D9VertexBufferPool* pool = pools.pools; pool != nullptr; pool = pool->next) {
        for (D3D9BufferListEntry* entry = pool->buffers; entry != nullptr; entry = entry->next) {
            entry->buffer->Release();
        }
    }
    pools.pools = nullptr;
    DestroyList(pools.poolRecords);
    DestroyList(pools.rangeRecords);
    DestroyList(pools.bufferRecords);
    DestroyList(pools.dynamicRecords);
}

// With a stride of 24 and an empty pool, a first request for 2400 bytes gets offset 0 of a new
// 131088-byte buffer and leaves a free range at 2400 of 128688 bytes; the next request for 2400
// gets offset 2400.
int D3D9VertexBufferAlloc(UINT stride, UINT size, IDirect3DVertexBuffer9** buffer, UINT* offset)
{
    if (stride == 0 || size == 0 || pools.poolRecords == nullptr) {
        return 0;
    }
    D3D9VertexBufferPool* pool = FindOrCreatePool(stride);
    if (pool == nullptr) {
        return 0;
    }
    D3D9VertexBufferRange* range = FindRange(pool, size);
    if (range == nullptr && (range = AddBuffer(pool, size)) == nullptr) {
        return 0;
    }
    *buffer = range->buffer;
    *offset = range->offset;
    // No record is kept of the part handed out, so the caller must remember stride, size, buffer
    // and offset and give the same values to D3D9VertexBufferFree.
    range->offset += size;
    range->size -= size;
    if (range->size == 0) {
        DropRange(pool, range);
    }
    return 1;
}

void D3D9VertexBufferFree(UINT stride, UINT size, IDirect3DVertexBuffer9* buffer, UINT offset)
{
    // Looks the pool up without creating one; after the pools are destroyed the call does nothing.
    D3D9VertexBufferPool* pool = pools.poolRecords != nullptr ? FindPool(stride) : nullptr;
    if (pool == nullptr || size == 0) {
        return;
    }
    D3D9VertexBufferRange given{offset, size, buffer, nullptr, nullptr};
    // Repeats because the range may touch a free one on each side. With 0-100 and 200-300 free,
    // giving back 100 bytes at offset 100 takes in one neighbour, then the other, and ends as
    // offset 0, size 300.
    while (D3D9VertexBufferRange* touching = FindTouching(pool, given)) {
        given.offset = std::min(given.offset, touching->offset);
        given.size += touching->size;
        DropRange(pool, touching);
    }
    auto* range = NewRecord<D3D9VertexBufferRange>(pools.rangeRecords);
    if (range != nullptr) {
        *range = given;
        PushRange(pool, range);
    }
}

int D3D9VertexBufferUnlock(IDirect3DVertexBuffer9* buffer)
{
    return buffer != nullptr ? D3D9Succeeded(buffer->Unlock()) : 0;
}

}  // namespace ox
