#pragma once

#include "platform/d3d9/d3d9_formats.h"
#include "platform/d3d9/d3d9_states.h"

#include <string>
#include <vector>

namespace d3d9 {

// The vertices a draw read from one stream.
struct StreamVertices {
    UINT stream = 0;
    UINT stride = 0;
    std::vector<BYTE> vertices;
};

// One draw the null device accepted, with copies of the vertices and indices it drew, taken at the
// moment of the draw (buffers are rewritten later in the frame).
struct DrawRecord {
    std::string method;
    D3DPRIMITIVETYPE type = 0;
    UINT primitiveCount = 0;
    // Indexed draws: the base vertex index, the first vertex and the count the caller declared,
    // and the first index. Non-indexed: firstVertex is the start vertex, vertexCount follows from
    // the primitive count.
    INT baseVertexIndex = 0;
    UINT firstVertex = 0;
    UINT vertexCount = 0;
    UINT startIndex = 0;
    UINT stride = 0;
    // The vertices from the first drawn one (base vertex index plus first vertex for indexed draws):
    // those of stream 0 here, and of every stream the vertex declaration reads in streams (stream 0
    // among them; draws from user memory and with a vertex format read stream 0 only).
    std::vector<BYTE> vertices;
    std::vector<StreamVertices> streams;
    std::vector<BYTE> indices;
    D3DFORMAT indexFormat = D3DFMT_UNKNOWN;
};

// Vertices (or indices) that a primitive count of a type takes; 0 for an unknown type.
UINT VerticesForPrimitives(D3DPRIMITIVETYPE type, UINT primitiveCount);

}  // namespace d3d9
