#pragma once
// The vertices a path turns into, shared by immediate drawing and the geometry writers: two a point
// for strokes (left with the top colours, right with the bottom ones) and one a point for fills,
// coloured by its place in the outline's bounding box.

#include <cstdint>

#include "engine/toolkit2d/brush2d.h"
#include "engine/toolkit2d/path2d.h"

namespace ox {

struct Path2DVertex {
    float x;
    float y;
    std::uint32_t colour;  // alpha in the top byte, then R, G, B
    Brush2DUV uv;
};

// The subpath itself when it is flat, else its flattened form in the scratch path (null when
// memory ran out).
const Path2D* Path2DFlatForm(const Path2D* subpath);

// Calls visit(subpath, flat) for each subpath, or each closed one, in its flat form; false when
// flattening ran out of memory or a visit answered false.
template <typename Visit> bool Path2DForEachFlat(const Path2D* path, bool closedOnly, Visit visit)
{
    for (const Path2D* subpath = path; subpath != nullptr; subpath = subpath->next) {
        if (closedOnly && subpath->closed == 0) {
            continue;
        }
        const Path2D* flat = Path2DFlatForm(subpath);
        if (flat == nullptr || !visit(subpath, flat)) {
            return false;
        }
    }
    return true;
}

// Point i of a flat subpath as a stroke's pair: P - N (w + offset) and P + N (w - offset).
void Path2DStrokePair(const Path2D* flat, std::int32_t i, float offset, const Brush2D* brush, Path2DVertex* left,
                      Path2DVertex* right);

// The bounding box of a flat outline moved by its offset, which places fill colours.
struct Path2DFillBox {
    float minX;
    float minY;
    float width;
    float height;
    float offset;
};
Path2DFillBox Path2DFillBoxOf(const Path2D* flat, float offset);
Path2DVertex Path2DFillVertex(const Path2DFillBox& box, const Path2DPoint& point, const Brush2D* brush);

}  // namespace ox
