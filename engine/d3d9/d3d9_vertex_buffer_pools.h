#pragma once
// Managed vertex buffers shared per vertex stride and carved into ranges, and the free lists that
// hold the pool records, which the dynamic buffers share.

#include "platform/d3d9/d3d9.h"

namespace ox {

struct FreeList;

struct D3D9VertexBufferRange {
    UINT offset;
    UINT size;
    IDirect3DVertexBuffer9* buffer;
    D3D9VertexBufferRange* next;
    D3D9VertexBufferRange* previous;
};

struct D3D9BufferListEntry {
    IDirect3DVertexBuffer9* buffer;
    D3D9BufferListEntry* next;
};

struct D3D9VertexBufferPool {
    UINT stride;
    D3D9VertexBufferRange* ranges;  // free ranges, newest first
    D3D9BufferListEntry* buffers;
    D3D9VertexBufferPool* next;
};

struct D3D9VertexBufferPools {
    FreeList* poolRecords;
    FreeList* rangeRecords;
    FreeList* bufferRecords;
    FreeList* dynamicRecords;
    D3D9VertexBufferPool* pools;
    UINT defaultSize;
};

extern D3D9VertexBufferPools d3d9VertexBufferPools;

constexpr UINT kD3D9DefaultManagedBufferSize = 0x20000;
// The record hints: module memory for the lists, object memory for the records handed out.
constexpr std::uint32_t kD3D9PoolListHint = 0x40411;
constexpr std::uint32_t kD3D9PoolRecordHint = 0x30411;

// Destroys what exists, creates the free lists and the rotating dynamic buffers (device start).
int D3D9VertexBufferPoolsCreate();
// Releases every buffer of the pools and the dynamic buffers and destroys the free lists.
void D3D9VertexBufferPoolsDestroy();

// A range of size bytes from a managed buffer of the stride's pool.
int D3D9VertexBufferAlloc(UINT stride, UINT size, IDirect3DVertexBuffer9** buffer, UINT* offset);
// Gives a range back, merged with the free ranges of its buffer that it touches.
void D3D9VertexBufferFree(UINT stride, UINT size, IDirect3DVertexBuffer9* buffer, UINT offset);
int D3D9VertexBufferUnlock(IDirect3DVertexBuffer9* buffer);

}  // namespace ox
