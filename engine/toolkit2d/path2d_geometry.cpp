/*
 * Writes strokes and fills of paths into a geometry's vertex and triangle arrays. The size
 * functions count what a path needs at most, and the matching write functions then fill the arrays
 * from a cursor that moves on with each vertex and triangle, so several paths can follow one
 * another in one geometry. The writers check no bounds: the arrays must have room for the counted
 * sizes beyond the cursor, and the path and flatness must not change between counting and writing.
 */
#include "engine/toolkit2d/path2d_geometry.h"

#include "engine/core/error.h"
#include "engine/core/memory.h"
#include "engine/toolkit2d/brush2d.h"
#include "engine/toolkit2d/path2d_vertices.h"
#include "engine/toolkit2d/toolkit2d.h"
#include "engine/toolkit2d/toolkit2d_ids.h"
#include "engine/world/geometry.h"

namespace ox {

namespace {

// Its four bytes are equal, so it needs no reordering for the geometry.
constexpr std::uint32_t kOpaqueWhite = 0xFFFFFFFFu;

// The outline's distinct points: a closing duplicate of the first is left out.
std::int32_t OutlineCount(const Path2D* flat)
{
    std::int32_t n = flat->count;
    // The comparison is exact, which suits Path2DClose because it repeats the first point's own
    // coordinates. A closed square of five points counts as 4.
    if (n > 1 && flat->points[0].x == flat->points[n - 1].x && flat->points[0].y == flat->points[n - 1].y) {
        --n;
    }
    return n;
}

// The geometry keeps colours as R, G, B, A bytes from the lowest up; the toolkit's words hold alpha
// in the top byte, then R, G, B.
std::uint32_t GeometryColour(std::uint32_t argb)
{
    // Alpha and green stay in place while red and blue swap: 0xFF112233 becomes 0xFF332211.
    return (argb & 0xFF00FF00u) | ((argb >> 16) & 0xFFu) | ((argb & 0xFFu) << 16);
}

// Colours and texture coordinates are written just where the geometry has those arrays. Without a
// gradient the vertex is white, whatever colour the brush gave it.
void WriteVertex(Path2DGeometryCursor* at, const Path2DVertex& vertex, const Brush2D* brush)
{
    Geometry* geometry = at->geometry;
    const std::int32_t i = at->vertex++;
    geometry->morphTargets[0].positions[i] = Vector3{vertex.x, vertex.y, Toolkit2DGetDepth()};
    if (geometry->prelitColors != nullptr) {
        geometry->prelitColors[i] =
            (brush->flags & kBrush2DGradient) != 0 ? GeometryColour(vertex.colour) : kOpaqueWhite;
    }
    if (geometry->texCoords[0] != nullptr) {
        geometry->texCoords[0][i] = TexCoords{vertex.uv.u, vertex.uv.v};
    }
}

// The corners are indexes into the whole geometry and must not pass 65535, as the casts keep 16
// bits.
void WriteTriangle(Path2DGeometryCursor* at, std::int32_t a, std::int32_t b, std::int32_t c, Material* material)
{
    GeometryTriangle* triangle = &at->geometry->triangles[at->triangle++];
    GeometryTriangleSetVertexIndices(at->geometry, triangle, static_cast<std::uint16_t>(a),
                                     static_cast<std::uint16_t>(b), static_cast<std::uint16_t>(c));
    GeometryTriangleSetMaterial(at->geometry, triangle, material);
}

// Needs at least three distinct points, or the size of the index array would be zero or negative;
// the caller checks this. For 5 points there is room for 3 triangles, 9 indexes.
bool FillOutline(const Path2D* flat, float offset, const Brush2D* brush, Material* material, Path2DGeometryCursor* at)
{
    const std::int32_t n = OutlineCount(flat);
    auto* indexes = static_cast<std::uint16_t*>(
        MemoryAlloc(sizeof(std::uint16_t) * 3 * static_cast<std::size_t>(n - 2), kHintToolkit2DTemporary));
    if (indexes == nullptr) {
        ErrorReport(kPluginIdToolkit2D, kErrorOutOfMemory);
        return false;
    }
    // Fewer than n - 2 triangles may come back. The cursor then advances by those written, so
    // after the call it holds the true count.
    const std::int32_t triangles = Path2DTriangulate(flat->points, n, indexes);
    const Path2DFillBox box = Path2DFillBoxOf(flat, offset);
    // Triangulation numbers the outline from 0, so its indexes are shifted by the first vertex of
    // this outline.
    const std::int32_t first = at->vertex;
    for (std::int32_t i = 0; i < n; ++i) {
        WriteVertex(at, Path2DFillVertex(box, flat->points[i], brush), brush);
    }
    for (std::int32_t t = 0; t < triangles; ++t) {
        const std::uint16_t* corner = &indexes[3 * t];
        WriteTriangle(at, first + corner[0], first + corner[1], first + corner[2], material);
    }
    MemoryFree(indexes);
    return true;
}

void StrokeOutline(const Path2D* flat, float offset, const Brush2D* brush, Material* material, Path2DGeometryCursor* at)
{
    const std::int32_t first = at->vertex;
    for (std::int32_t i = 0; i < flat->count; ++i) {
        Path2DVertex left;
        Path2DVertex right;
        Path2DStrokePair(flat, i, offset, brush, &left, &right);
        WriteVertex(at, left, brush);
        WriteVertex(at, right, brush);
    }
    // Point i owns vertices 2i (left) and 2i + 1 (right) after first. The first segment gives
    // triangles 0, 1, 2 and 1, 3, 2, an order that makes both halves of the quad wind the same
    // way.
    for (std::int32_t i = 0; i + 1 < flat->count; ++i) {
        const std::int32_t u = first + 2 * i;
        WriteTriangle(at, u, u + 1, u + 2, material);
        WriteTriangle(at, u + 1, u + 3, u + 2, material);
    }
}

}  // namespace

int Path2DStrokeGeometrySize(const Path2D* path, Path2DGeometrySize* size)
{
    *size = Path2DGeometrySize{0, 0};
    return Path2DForEachFlat(path, false, [size](const Path2D*, const Path2D* flat) {
        // A stroke of n points takes 2n vertices and 2(n - 1) triangles, so 3 points need 6 and 4.
        // The test must match the one in Path2DStrokeToGeometry, and the 64-bit sums keep the
        // doubling from overflowing.
        if (flat->count >= 2) {
            size->vertices += 2 * std::int64_t{flat->count};
            size->triangles += 2 * std::int64_t{flat->count} - 2;
        }
        return true;
    });
}

int Path2DFillGeometrySize(const Path2D* path, Path2DGeometrySize* size)
{
    *size = Path2DGeometrySize{0, 0};
    return Path2DForEachFlat(path, true, [size](const Path2D*, const Path2D* flat) {
        const std::int32_t n = OutlineCount(flat);
        // The duplicate closing point is not counted, just as FillOutline does not write it. n - 2
        // is the upper limit of the triangulation.
        if (n >= 3) {
            size->vertices += n;
            size->triangles += n - 2;
        }
        return true;
    });
}

Path2D* Path2DStrokeToGeometry(Path2D* path, const Brush2D* brush, Material* material, Path2DGeometryCursor* at)
{
    const bool done = Path2DForEachFlat(path, false, [&](const Path2D* subpath, const Path2D* flat) {
        if (flat->count >= 2) {
            StrokeOutline(flat, subpath->offset, brush, material, at);
        }
        return true;
    });
    return done ? path : nullptr;
}

Path2D* Path2DFillToGeometry(Path2D* path, const Brush2D* brush, Material* material, Path2DGeometryCursor* at)
{
    const bool done = Path2DForEachFlat(path, true, [&](const Path2D* subpath, const Path2D* flat) {
        // An outline with fewer than three distinct points is skipped and counts as success; false
        // comes from FillOutline running out of memory. Outlines written before that stay in the
        // geometry, with the cursor past them.
        return OutlineCount(flat) < 3 || FillOutline(flat, subpath->offset, brush, material, at);
    });
    return done ? path : nullptr;
}

}  // namespace ox
