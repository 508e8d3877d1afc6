/*
 * Writes a blend of two paths over the points that a third one already has. Nothing is allocated
 * and dst keeps its counts and closed marks, so it must be given enough points beforehand; those
 * past the shortest path keep their old values.
 */
#include <algorithm>

#include "engine/core/error.h"
#include "engine/toolkit2d/path2d.h"
#include "engine/toolkit2d/toolkit2d_ids.h"

namespace ox {

namespace {

float Between(float a, float b, float t)
{
    return a + t * (b - a);
}

}  // namespace

Path2D* Path2DMorph(Path2D* dst, const Path2D* a, const Path2D* b, float t)
{
    if (dst == nullptr || a == nullptr || b == nullptr) {
        ErrorReport(kPluginIdToolkit2D, kErrorInvalidArgument);
        return nullptr;
    }
    // Subpath by subpath, as far as all three paths go, and in each as far as all three have points.
    Path2D* into = dst;
    for (; into != nullptr && a != nullptr && b != nullptr; into = into->next, a = a->next, b = b->next) {
        const std::int32_t count = std::min({into->count, a->count, b->count});
        for (std::int32_t i = 0; i < count; ++i) {
            Path2DPoint& out = into->points[i];
            const Path2DPoint& p = a->points[i];
            const Path2DPoint& q = b->points[i];
            // At the two ends the whole point is copied, type included, with no rounding from the
            // blend.
            if (t == 0.0f) {
                out = p;
            } else if (t == 1.0f) {
                out = q;
            } else {
                // In between, dst keeps its own point type. With t = 0.25, x values 2 and 6 give
                // 3; t is not clamped, so 1.5 would give 8.
                out = Path2DPoint{out.type,
                                  Between(p.x, q.x, t),
                                  Between(p.y, q.y, t),
                                  Between(p.nx, q.nx, t),
                                  Between(p.ny, q.ny, t),
                                  Between(p.length, q.length, t)};
            }
        }
    }
    return dst;
}

}  // namespace ox
