#pragma once
// Draw calls: each flushes the queued render states first.

#include <cstdint>

#include "platform/d3d9/d3d9.h"

namespace ox {

int D3D9DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertexIndex, UINT minVertexIndex, UINT vertexCount,
                             UINT startIndex, UINT primitiveCount);
int D3D9DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount);
// From the caller's memory: stream 0 and the index buffer are unbound first.
int D3D9DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minVertexIndex, UINT vertexCount, UINT primitiveCount,
                               const std::uint16_t* indices, const void* vertices, UINT stride);
int D3D9DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices, UINT stride);

}  // namespace ox
