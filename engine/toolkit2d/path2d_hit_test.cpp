/*
 * Tells whether a point lies inside one subpath by the even-odd rule: it counts the segments that
 * a ray from the point towards larger x meets, and an odd count means inside.
 */
#include <algorithm>

#include "engine/toolkit2d/path2d.h"

namespace ox {

int Path2DContainsPoint(const Path2D* subpath, float px, float py)
{
    if (subpath == nullptr) {
        return 0;
    }
    std::int32_t crossings = 0;
    for (std::int32_t i = 0; i + 1 < subpath->count; ++i) {
        const float x0 = subpath->points[i].x;
        const float y0 = subpath->points[i].y;
        const float x1 = subpath->points[i + 1].x;
        const float y1 = subpath->points[i + 1].y;
        // The smaller y is left out and the larger kept, so a vertex between two stacked edges
        // counts once: for edges from y 0 to 5 and 5 to 9, py = 5 meets only the first.
        if (y0 == y1 || !(std::min(y0, y1) < py && py <= std::max(y0, y1)) || std::max(x0, x1) < px) {
            continue;
        }
        if (x0 == x1 || px <= x0 + (x1 - x0) * (py - y0) / (y1 - y0)) {
            ++crossings;
        }
    }
    return crossings % 2;
}

}  // namespace ox
