/*
 * Turns the points of a flat subpath into coloured, textured vertices. Strokes place each pair by
 * the share of the length covered so far; fills first take the box of the whole outline, then
 * place each vertex within it.
 */
#include "engine/toolkit2d/path2d_vertices.h"

#include <algorithm>

namespace ox {

const Path2D* Path2DFlatForm(const Path2D* subpath)
{
    if (subpath->flat != 0) {
        return subpath;
    }
    // The scratch path is emptied and used again on each call, so a flattened result must be used
    // up before the next curved subpath is asked for.
    Path2D* scratch = Path2DEmpty(Path2DScratch());
    return Path2DFlatten(scratch, subpath);
}

void Path2DStrokePair(const Path2D* flat, std::int32_t i, float offset, const Brush2D* brush, Path2DVertex* left,
                      Path2DVertex* right)
{
    const float w = brush->halfWidth;
    // Reads the last point, so the subpath must not be empty. With a half width of 4 and an offset
    // of 1, left lies 5 against the normal and right 3 along it: the stroke shifts but stays 8
    // wide.
    const float total = flat->points[flat->count - 1].length;
    const Path2DPoint& p = flat->points[i];
    const float t = total > 0.0f ? p.length / total : 0.0f;
    *left = Path2DVertex{p.x - p.nx * (w + offset), p.y - p.ny * (w + offset), Brush2DTopColour(brush, t),
                         Brush2DUVAt(brush, t, 1.0f)};
    *right = Path2DVertex{p.x + p.nx * (w - offset), p.y + p.ny * (w - offset), Brush2DBottomColour(brush, t),
                          Brush2DUVAt(brush, t, 0.0f)};
}

Path2DFillBox Path2DFillBoxOf(const Path2D* flat, float offset)
{
    float minX = 0.0f;
    float minY = 0.0f;
    float maxX = 0.0f;
    float maxY = 0.0f;
    for (std::int32_t i = 0; i < flat->count; ++i) {
        const Path2DPoint& p = flat->points[i];
        const float x = p.x - p.nx * offset;
        const float y = p.y - p.ny * offset;
        // The first point sets the box, as starting from zero would wrongly draw the origin into
        // it.
        minX = i == 0 ? x : std::min(minX, x);
        minY = i == 0 ? y : std::min(minY, y);
        maxX = i == 0 ? x : std::max(maxX, x);
        maxY = i == 0 ? y : std::max(maxY, y);
    }
    return Path2DFillBox{minX, minY, maxX - minX, maxY - minY, offset};
}

Path2DVertex Path2DFillVertex(const Path2DFillBox& box, const Path2DPoint& point, const Brush2D* brush)
{
    const float x = point.x - point.nx * box.offset;
    const float y = point.y - point.ny * box.offset;
    // A box without width or height gives 0 here in place of a division by zero.
    const float u = box.width > 0.0f ? (x - box.minX) / box.width : 0.0f;
    const float v = box.height > 0.0f ? (y - box.minY) / box.height : 0.0f;
    return Path2DVertex{x, y, Brush2DColourAt(brush, u, v), Brush2DUVAt(brush, u, v)};
}

}  // namespace ox
