#pragma once
// Dynamic vertex buffers, kept for reuse by size, and the four rotating buffers that geometry
// written every frame is appended to.

#include "platform/d3d9/d3d9.h"

namespace ox {

struct D3D9DynamicVertexBuffer {
    UINT size;
    int inUse;
    IDirect3DVertexBuffer9* buffer;
    // The caller's pointer that receives the buffer, rewritten when the buffer is re-created.
    IDirect3DVertexBuffer9** owner;
    D3D9DynamicVertexBuffer* next;
};

struct D3D9RotatingSlot {
    IDirect3DVertexBuffer9* buffer;
    UINT used;
    UINT size;
};

constexpr int kD3D9RotatingSlots = 4;
constexpr UINT kD3D9RotatingBufferSize = 0x40000;

struct D3D9DynamicVertexBuffers {
    D3D9DynamicVertexBuffer* records;
    D3D9RotatingSlot slots[kD3D9RotatingSlots];
    int current;
};

extern D3D9DynamicVertexBuffers d3d9DynamicVertexBuffers;

int D3D9DynamicVertexBufferCreate(UINT size, IDirect3DVertexBuffer9** owner);
// The record becomes free; its buffer stays for reuse.
void D3D9DynamicVertexBufferRelease(IDirect3DVertexBuffer9* buffer);
// Room for count vertices in the current rotating buffer; answers the lock's success. A slot whose
// buffer could not be re-created stays empty and the lock is refused.
int D3D9DynamicVertexBufferLock(UINT stride, UINT count, IDirect3DVertexBuffer9** buffer, void** data,
                                UINT* firstVertex);
// After each present: every slot empty again, the next slot current.
void D3D9DynamicVertexBuffersRotate();

// The rotating slots' buffers: all four with hardware transform, else slot 0 only.
int D3D9RotatingBuffersCreate();
// Before a reset: the slots emptied and, with hardware transform, every default-pool buffer released.
void D3D9DynamicVertexBuffersRelease();
// After a reset: the released buffers made again for their owners, then the rotating slots.
int D3D9DynamicVertexBuffersRestore();
void D3D9DynamicVertexBuffersDestroy();

}  // namespace ox
