/*
 * Makes and frees the device objects that screen-space drawing appends to, and hands out room in
 * them. A draw reserves vertex room, fills it, commits it, writes indices if it has them, sets the
 * states and only then draws. All of this works on the one global record, whose two positions mark
 * where the next vertices and indices go. Vertices go to the buffer owned here when there is one,
 * else to the rotating dynamic buffers.
 */
#include <cstddef>

#include "engine/core/immediate_2d_vertex.h"
#include "engine/d3d9/d3d9_bindings.h"
#include "engine/d3d9/d3d9_device_state.h"
#include "engine/d3d9/d3d9_dynamic_vertex_buffers.h"
#include "engine/d3d9/d3d9_immediate_2d.h"
#include "engine/d3d9/d3d9_immediate_2d_space.h"
#include "engine/d3d9/d3d9_immediate_common.h"
#include "engine/d3d9/d3d9_render_state_cache.h"
#include "engine/d3d9/d3d9_vertex_declarations.h"

namespace ox {

D3D9Immediate2DBuffers d3d9Immediate2D{};

namespace {

constexpr DWORD kBufferUsage = D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY | D3DUSAGE_DONOTCLIP;

// The fields add up to the 28-byte stride: 16 for the position, 4 for the colour, 8 for the
// coordinates. POSITIONT marks positions as already transformed, so no matrix applies to them.
const D3DVERTEXELEMENT9 kElements[] = {
    {0, 0, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITIONT, 0},
    {0, 16, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
    {0, 20, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
    D3DDECL_END(),
};

// The comparison is strict: a device reporting exactly the threshold stays with the rotating
// buffers.
bool WantsOwnVertexBuffer()
{
    return !D3D9HasHardwareTransform() &&
           d3d9Device.device->GetAvailableTextureMem() > kD3D9Immediate2DOwnBufferTextureMemory;
}

}  // namespace

int D3D9Immediate2DOpen()
{
    D3D9Immediate2DBuffers& buffers = d3d9Immediate2D;
    IDirect3DDevice9* device = d3d9Device.device;
    // Starts from nulls so that a close after a partial failure releases just what was made.
    // Objects held from an earlier open would be lost here, so a close must come between two
    // opens.
    buffers = D3D9Immediate2DBuffers{};
    if (WantsOwnVertexBuffer() && FAILED(device->CreateVertexBuffer(kD3D9Immediate2DVertexBufferSize, kBufferUsage, 0,
                                                                    D3DPOOL_DEFAULT, &buffers.ownVertices, nullptr))) {
        // Not a failure of the open: a null pointer sends every reservation to the rotating
        // buffers.
        buffers.ownVertices = nullptr;
    }
    if (FAILED(device->CreateIndexBuffer(kD3D9Immediate2DIndexCapacity * sizeof(std::uint16_t), kBufferUsage,
                                         D3DFMT_INDEX16, D3DPOOL_DEFAULT, &buffers.indices, nullptr))) {
        buffers.indices = nullptr;
        D3D9Immediate2DClose();
        return 0;
    }
    if (!D3D9VertexDeclarationCreate(kElements, &buffers.declaration)) {
        D3D9Immediate2DClose();
        return 0;
    }
    return 1;
}

// Accepts a record that is only partly filled, and leaves it empty, so a second call does nothing.
// Direct3D 9 refuses a reset while default-pool buffers like these exist.
void D3D9Immediate2DClose()
{
    D3D9Immediate2DBuffers& buffers = d3d9Immediate2D;
    if (buffers.declaration != nullptr) {
        // The cache forgets a declaration only when its last reference goes, and a bound one keeps
        // a reference on the device.
        if (d3d9Bindings.declaration == buffers.declaration) {
            D3D9SetVertexDeclaration(nullptr);
        }
        D3D9VertexDeclarationRelease(buffers.declaration);
    }
    if (buffers.ownVertices != nullptr) {
        buffers.ownVertices->Release();
    }
    if (buffers.indices != nullptr) {
        buffers.indices->Release();
    }
    buffers = D3D9Immediate2DBuffers{};
}

// On 0 there is nothing to commit, and the caller must not write to the space.
int D3D9Immediate2DReserve(UINT count, D3D9Immediate2DSpace* space)
{
    D3D9Immediate2DBuffers& buffers = d3d9Immediate2D;
    void* data = nullptr;
    if (buffers.ownVertices == nullptr) {
        if (!D3D9DynamicVertexBufferLock(kD3D9Immediate2DStride, count, &space->buffer, &data, &space->first)) {
            return 0;
        }
    } else {
        if (count > kD3D9Immediate2DVertexCapacity) {
            return 0;
        }
        // The helper takes the position by address and may change it, so the lock offset and the
        // first vertex are read after this call.
        const DWORD flags =
            D3D9ImmediateAppendOrDiscard(&buffers.vertexPosition, count, kD3D9Immediate2DVertexCapacity);
        if (FAILED(buffers.ownVertices->Lock(buffers.vertexPosition * kD3D9Immediate2DStride,
                                             count * kD3D9Immediate2DStride, &data, flags))) {
            return 0;
        }
        space->buffer = buffers.ownVertices;
        // Taken before the position advances: at position 100 with count 4, the draw starts at 100
        // and the next reservation at 104. A failed lock never gets here, so it uses up no room.
        space->first = buffers.vertexPosition;
        buffers.vertexPosition += count;
    }
    space->vertices = static_cast<Immediate2DVertex*>(data);
    return 1;
}

void D3D9Immediate2DCommit(const D3D9Immediate2DSpace& space)
{
    space.buffer->Unlock();
}

// The answer is 64 bits wide so that -1 stays distinct from any index number.
std::int64_t D3D9Immediate2DWriteIndices(const std::uint16_t* indices, UINT count)
{
    D3D9Immediate2DBuffers& buffers = d3d9Immediate2D;
    return D3D9ImmediateWriteIndices(buffers.indices, &buffers.indexPosition, kD3D9Immediate2DIndexCapacity, indices,
                                     count);
}

void D3D9Immediate2DSetStates(IDirect3DVertexBuffer9* buffer)
{
    D3D9SetVertexDeclaration(d3d9Immediate2D.declaration);
    D3D9SetVertexShader(nullptr);
    D3D9SetPixelShader(nullptr);
    D3D9SetRenderState(D3DRS_CLIPPING, FALSE);
    D3D9SetRenderState(D3DRS_LIGHTING, FALSE);
    D3D9ImmediateSetStageZero();
    // The stream offset stays 0 because the draw itself names the first reserved vertex.
    D3D9SetStreamSource(0, buffer, 0, kD3D9Immediate2DStride);
    // Comes last, so that the render states set above reach the device before the draw.
    D3D9FlushRenderStates();
}

}  // namespace ox
