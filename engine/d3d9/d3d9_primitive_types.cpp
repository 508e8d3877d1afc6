/*
 * Translates engine primitive numbers to Direct3D's and derives the primitive count of a draw from
 * its number of vertices or indices.
 */
#include "engine/d3d9/d3d9_primitive_types.h"

#include "engine/core/immediate_2d_vertex.h"

namespace ox {

D3DPRIMITIVETYPE D3D9PrimitiveType(std::int32_t engineType)
{
    switch (engineType) {
    case kPrimitiveLineList:
        return D3DPT_LINELIST;
    case kPrimitivePolyline:
        return D3DPT_LINESTRIP;
    case kPrimitiveTriangleList:
        return D3DPT_TRIANGLELIST;
    case kPrimitiveTriangleStrip:
        return D3DPT_TRIANGLESTRIP;
    case kPrimitiveTriangleFan:
        return D3DPT_TRIANGLEFAN;
    default:
        return 0;
    }
}

UINT D3D9PrimitiveCount(std::int32_t engineType, std::int32_t count)
{
    std::int32_t primitives = 0;
    switch (engineType) {
    case kPrimitiveLineList:
        // Left-over vertices are dropped: 7 make 3 lines.
        primitives = count / 2;
        break;
    case kPrimitivePolyline:
        primitives = count - 1;
        break;
    case kPrimitiveTriangleList:
        primitives = count / 3;
        break;
    case kPrimitiveTriangleStrip:
    case kPrimitiveTriangleFan:
        primitives = count - 2;
        break;
    default:
        break;
    }
    // An empty polyline comes to -1 and an empty strip to -2; the test keeps the cast from turning
    // these into huge counts.
    return primitives > 0 ? static_cast<UINT>(primitives) : 0;
}

}  // namespace ox
