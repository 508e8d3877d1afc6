#pragma once
// Immediate-mode 2D: screen-space vertices drawn through the device record's four 2D slots, with
// the index buffer and (on some devices) the vertex buffer they are appended to.

#include <cstdint>

#include "platform/d3d9/d3d9.h"

namespace ox {

struct Immediate2DVertex;

constexpr UINT kD3D9Immediate2DStride = 28;
constexpr UINT kD3D9Immediate2DVertexBufferSize = 262144;
constexpr UINT kD3D9Immediate2DVertexCapacity = kD3D9Immediate2DVertexBufferSize / kD3D9Immediate2DStride;
constexpr UINT kD3D9Immediate2DIndexCapacity = 10000;
// Devices without hardware transform with more texture memory than this get a vertex buffer of their own.
constexpr UINT kD3D9Immediate2DOwnBufferTextureMemory = 0x800000;

struct D3D9Immediate2DBuffers {
    IDirect3DVertexBuffer9* ownVertices;  // null: the rotating dynamic buffers serve
    UINT vertexPosition;                  // in vertices
    IDirect3DIndexBuffer9* indices;
    UINT indexPosition;  // in indices
    IDirect3DVertexDeclaration9* declaration;
};

extern D3D9Immediate2DBuffers d3d9Immediate2D;

// Device start and after each reset: 0 when the index buffer cannot be made, with nothing left made.
int D3D9Immediate2DOpen();
// Device stop and before each reset.
void D3D9Immediate2DClose();

// The device record's slots: 1 when the device accepted the draw.
int D3D9Immediate2DRenderLine(Immediate2DVertex* vertices, std::int32_t count, std::int32_t index1,
                              std::int32_t index2);
int D3D9Immediate2DRenderTriangle(Immediate2DVertex* vertices, std::int32_t count, std::int32_t index1,
                                  std::int32_t index2, std::int32_t index3);
int D3D9Immediate2DRenderPrimitive(std::int32_t type, Immediate2DVertex* vertices, std::int32_t count);
int D3D9Immediate2DRenderIndexedPrimitive(std::int32_t type, Immediate2DVertex* vertices, std::int32_t count,
                                          std::uint16_t* indices, std::int32_t indexCount);

}  // namespace ox
