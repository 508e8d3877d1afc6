#pragma once
// Room for 2D vertices and indices in the device buffers, and the states every 2D draw sets.

#include <cstdint>

#include "platform/d3d9/d3d9.h"

namespace ox {

struct Immediate2DVertex;

struct D3D9Immediate2DSpace {
    IDirect3DVertexBuffer9* buffer;
    UINT first;  // vertex number of the first reserved vertex
    Immediate2DVertex* vertices;
};

// Locks room for count vertices; the buffer stays locked until D3D9Immediate2DCommit.
int D3D9Immediate2DReserve(UINT count, D3D9Immediate2DSpace* space);
void D3D9Immediate2DCommit(const D3D9Immediate2DSpace& space);
// Writes the indices into the index buffer; answers the first index's number, or -1 when there is
// no index buffer, too many indices or the lock fails.
std::int64_t D3D9Immediate2DWriteIndices(const std::uint16_t* indices, UINT count);

// Declaration, no shaders, clipping and lighting off, stage 0 by whether a raster is bound, stream 0.
void D3D9Immediate2DSetStates(IDirect3DVertexBuffer9* buffer);

}  // namespace ox
