/*
 * Manages write-only dynamic vertex buffers at two levels. A linked list of records owns the
 * buffers and hands them out by size; the rotating slots borrow buffers from that list and append
 * short-lived geometry to them. Lock picks a slot and offset, and Rotate starts the slots over.
 * Around a device reset, Release must run before it and Restore after it, with owner pointers
 * carrying the new buffers back to their holders.
 */
#include "engine/d3d9/d3d9_dynamic_vertex_buffers.h"

#include "engine/core/free_list.h"
#include "engine/d3d9/d3d9_device_state.h"
#include "engine/d3d9/d3d9_result.h"
#include "engine/d3d9/d3d9_vertex_buffer_pools.h"

namespace ox {

D3D9DynamicVertexBuffers d3d9DynamicVertexBuffers;

namespace {

D3D9DynamicVertexBuffers& dynamics = d3d9DynamicVertexBuffers;

constexpr DWORD kDynamicUsage = D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY;
// No-overwrite promises to leave alone the bytes that earlier draws may still read, so it suits
// appending. Discard gives up the old contents, which lets the driver supply fresh memory instead
// of waiting.
constexpr DWORD kAppendLock = D3DLOCK_NOOVERWRITE | D3DLOCK_NOSYSLOCK;
constexpr DWORD kDiscardLock = D3DLOCK_DISCARD | D3DLOCK_NOSYSLOCK;

bool CreateBuffer(D3D9DynamicVertexBuffer* record)
{
    // Default-pool buffers must be gone before a reset; system-memory ones survive it. Release and
    // Restore make the same hardware test to tell which kind they have.
    const D3DPOOL pool = D3D9HasHardwareTransform() ? D3DPOOL_DEFAULT : D3DPOOL_SYSTEMMEM;
    return SUCCEEDED(
        d3d9Device.device->CreateVertexBuffer(record->size, kDynamicUsage, 0, pool, &record->buffer, nullptr));
}

void ReleaseBuffer(D3D9DynamicVertexBuffer* record)
{
    if (record->buffer != nullptr) {
        record->buffer->Release();
        record->buffer = nullptr;
    }
}

// A free record of exactly the size that still holds its buffer, else the largest free record.
D3D9DynamicVertexBuffer* FindFree(UINT size, bool* exact)
{
    D3D9DynamicVertexBuffer* largest = nullptr;
    for (D3D9DynamicVertexBuffer* record = dynamics.records; record != nullptr; record = record->next) {
        if (record->inUse) {
            continue;
        }
        if (record->size == size && record->buffer != nullptr) {
            *exact = true;
            return record;
        }
        // A record without a buffer can win here too, since only its size is compared.
        if (largest == nullptr || record->size > largest->size) {
            largest = record;
        }
    }
    *exact = false;
    return largest;
}

UINT RoundUp(UINT value, UINT stride)
{
    // Works for strides that are not powers of two: 100 with stride 24 becomes 123 / 24 * 24 =
    // 120.
    return (value + stride - 1) / stride * stride;
}

bool Fits(const D3D9RotatingSlot& slot, UINT stride, UINT bytes)
{
    // The sum is taken in 64 bits so that a large request cannot wrap and seem to fit. An empty
    // slot has size 0 and fits nothing.
    return static_cast<std::uint64_t>(RoundUp(slot.used, stride)) + bytes <= slot.size;
}

// The offset in the current slot, moving to another slot when the current one is full.
UINT ChooseOffset(UINT stride, UINT bytes)
{
    if (!D3D9HasHardwareTransform()) {
        return 0;
    }
    if (Fits(dynamics.slots[dynamics.current], stride, bytes)) {
        return RoundUp(dynamics.slots[dynamics.current].used, stride);
    }
    for (int slot = 0; slot < kD3D9RotatingSlots; ++slot) {
        if (slot != dynamics.current && Fits(dynamics.slots[slot], stride, bytes)) {
            dynamics.current = slot;
            return RoundUp(dynamics.slots[slot].used, stride);
        }
    }
    // No slot has room, so the next one starts over at offset 0. The caller then discards its
    // contents, or replaces the buffer if it is too small.
    dynamics.current = (dynamics.current + 1) % kD3D9RotatingSlots;
    return 0;
}

void EmptySlot(D3D9RotatingSlot* slot)
{
    if (slot->buffer != nullptr) {
        // This only marks the record free; the buffer stays in the list for a later request of the
        // same size.
        D3D9DynamicVertexBufferRelease(slot->buffer);
    }
    *slot = D3D9RotatingSlot{nullptr, 0, 0};
}

bool FillSlot(D3D9RotatingSlot* slot, UINT size)
{
    // The slot's own pointer is registered as the owner, so slots must stay at a fixed address
    // while they hold a buffer.
    if (!D3D9DynamicVertexBufferCreate(size, &slot->buffer)) {
        *slot = D3D9RotatingSlot{nullptr, 0, 0};
        return false;
    }
    slot->size = size;
    slot->used = 0;
    return true;
}

}  // namespace

int D3D9DynamicVertexBufferCreate(UINT size, IDirect3DVertexBuffer9** owner)
{
    if (owner == nullptr || size == 0 || d3d9VertexBufferPools.dynamicRecords == nullptr) {
        return 0;
    }
    bool exact = false;
    D3D9DynamicVertexBuffer* record = FindFree(size, &exact);
    if (!exact) {
        if (record != nullptr) {
            // The largest free record is recycled for the new size. With free records of 1000 and
            // 4000 bytes, a request for 2000 gives up the 4000-byte buffer. The list grows only
            // when no record is free.
            ReleaseBuffer(record);
        } else {
            record = static_cast<D3D9DynamicVertexBuffer*>(
                FreeListAlloc(d3d9VertexBufferPools.dynamicRecords, kD3D9PoolRecordHint));
            if (record == nullptr) {
                return 0;
            }
            *record = D3D9DynamicVertexBuffer{0, 0, nullptr, nullptr, dynamics.records};
            dynamics.records = record;
        }
        record->size = size;
        if (!CreateBuffer(record)) {
            // The record stays listed as free with no buffer, so a later request can still take
            // it.
            record->buffer = nullptr;
            return 0;
        }
    }
    record->inUse = 1;
    record->owner = owner;
    *owner = record->buffer;
    return 1;
}

void D3D9DynamicVertexBufferRelease(IDirect3DVertexBuffer9* buffer)
{
    for (D3D9DynamicVertexBuffer* record = dynamics.records; record != nullptr; record = record->next) {
        if (record->buffer == buffer && record->inUse) {
            record->inUse = 0;
            // The owner may be gone by the time the buffer is re-created.
            record->owner = nullptr;
            return;
        }
    }
}

int D3D9DynamicVertexBufferLock(UINT stride, UINT count, IDirect3DVertexBuffer9** buffer, void** data,
                                UINT* firstVertex)
{
    const std::uint64_t wanted = static_cast<std::uint64_t>(stride) * count;
    if (stride == 0 || wanted == 0 || wanted > 0xFFFFFFFFu) {
        return 0;
    }
    const UINT bytes = static_cast<UINT>(wanted);
    const UINT offset = ChooseOffset(stride, bytes);
    // Taken after ChooseOffset, which may have changed the current slot.
    D3D9RotatingSlot& slot = dynamics.slots[dynamics.current];
    // A slot this small cannot have fitted the request, so the offset is 0 and the replacement is
    // filled from its start.
    if (slot.size < bytes) {
        EmptySlot(&slot);
        if (!FillSlot(&slot, bytes)) {
            return 0;
        }
    }
    const DWORD flags = offset > 0 ? kAppendLock : kDiscardLock;
    slot.used = offset + bytes;
    *buffer = slot.buffer;
    *firstVertex = offset / stride;
    return D3D9Succeeded(slot.buffer->Lock(offset, bytes, data, flags));
}

void D3D9DynamicVertexBuffersRotate()
{
    for (D3D9RotatingSlot& slot : dynamics.slots) {
        // Offset 0 makes the next lock of the slot a discard, so data that the device may still be
        // reading is not overwritten.
        slot.used = 0;
    }
    dynamics.current = (dynamics.current + 1) % kD3D9RotatingSlots;
}

int D3D9RotatingBuffersCreate()
{
    dynamics.current = 0;
    const int filled = D3D9HasHardwareTransform() ? kD3D9RotatingSlots : 1;
    for (int slot = 0; slot < kD3D9RotatingSlots; ++slot) {
        EmptySlot(&dynamics.slots[slot]);
        if (slot < filled && !FillSlot(&dynamics.slots[slot], kD3D9RotatingBufferSize)) {
            return 0;
        }
    }
    return 1;
}

void D3D9DynamicVertexBuffersRelease()
{
    dynamics.current = 0;
    // Emptying the slots first frees their records and clears their owners, so the loop below
    // writes through the pointers of other holders only.
    for (D3D9RotatingSlot& slot : dynamics.slots) {
        EmptySlot(&slot);
    }
    if (!D3D9HasHardwareTransform()) {
        return;
    }
    for (D3D9DynamicVertexBuffer* record = dynamics.records; record != nullptr; record = record->next) {
        ReleaseBuffer(record);
        if (record->owner != nullptr) {
            *record->owner = nullptr;
        }
    }
}

int D3D9DynamicVertexBuffersRestore()
{
    if (D3D9HasHardwareTransform()) {
        for (D3D9DynamicVertexBuffer* record = dynamics.records; record != nullptr; record = record->next) {
            // Free records get their buffers back as well. The rotating slots, filled last, can
            // then take those of matching size instead of creating more.
            if (record->buffer != nullptr) {
                continue;
            }
            if (!CreateBuffer(record)) {
                record->buffer = nullptr;
                return 0;
            }
            if (record->owner != nullptr) {
                *record->owner = record->buffer;
            }
        }
    }
    return D3D9RotatingBuffersCreate();
}

void D3D9DynamicVertexBuffersDestroy()
{
    // The records own the buffers, so the slots are just cleared. The record free list must still
    // exist at this point.
    for (D3D9RotatingSlot& slot : dynamics.slots) {
        slot = D3D9RotatingSlot{nullptr, 0, 0};
    }
    D3D9DynamicVertexBuffer* record = dynamics.records;
    while (record != nullptr) {
        D3D9DynamicVertexBuffer* next = record->next;
        ReleaseBuffer(record);
        FreeListFree(d3d9VertexBufferPools.dynamicRecords, record);
        record = next;
    }
    dynamics = D3D9DynamicVertexBuffers{};
}

}  // namespace ox
