#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

#include "engine/toolkit2d/path2d.h"

namespace ox {

namespace {

using Polygon = std::vector<std::uint16_t>;

// The signed distance of p from the directed line a -> b: positive on its left.
float Side(const Path2DPoint& a, const Path2DPoint& b, const Path2DPoint& p)
{
    const float dx = b.x - a.x;
    const float dy = b.y - a.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    if (!(length > 0.0f)) {
        return 0.0f;
    }
    return (dx * (p.y - a.y) - dy * (p.x - a.x)) / length;
}

float SignedArea(const Path2DPoint* points, std::int32_t count)
{
    float twice = 0.0f;
    for (std::int32_t i = 0; i < count; ++i) {
        const Path2DPoint& a = points[i];
        const Path2DPoint& b = points[(i + 1) % count];
        twice += a.x * b.y - b.x * a.y;
    }
    return twice * 0.5f;
}

// The part of the polygon from position from to position to, both included, going forward.
Polygon Part(const Polygon& polygon, std::size_t from, std::size_t to)
{
    Polygon part;
    for (std::size_t i = from;; i = (i + 1) % polygon.size()) {
        part.push_back(polygon[i]);
        if (i == to) {
            break;
        }
    }
    return part;
}

}  // namespace

std::int32_t Path2DTriangulate(const Path2DPoint* points, std::int32_t count, std::uint16_t* triangles)
{
    if (points == nullptr || triangles == nullptr || count < 3) {
        return 0;
    }
    // The corner tests expect the outline counter-clockwise; a clockwise one is walked backwards.
    Polygon whole;
    const bool clockwise = SignedArea(points, count) < 0.0f;
    for (std::int32_t i = 0; i < count; ++i) {
        whole.push_back(static_cast<std::uint16_t>(clockwise ? count - 1 - i : i));
    }
    std::int32_t emitted = 0;
    std::vector<Polygon> pending{whole};
    while (!pending.empty()) {
        Polygon polygon = std::move(pending.back());
        pending.pop_back();
        const std::size_t n = polygon.size();
        if (n < 3) {
            continue;
        }
        if (n == 3) {
            triangles[3 * emitted] = polygon[0];
            triangles[3 * emitted + 1] = polygon[1];
            triangles[3 * emitted + 2] = polygon[2];
            ++emitted;
            continue;
        }
        // A convex corner at B, from the list's head; none abandons the polygon.
        std::size_t corner = n;
        for (std::size_t i = 0; i < n; ++i) {
            if (Side(points[polygon[i]], points[polygon[(i + 1) % n]], points[polygon[(i + 2) % n]]) > 0.0f) {
                corner = i;
                break;
            }
        }
        if (corner == n) {
            continue;
        }
        const std::size_t ia = corner;
        const std::size_t ib = (corner + 1) % n;
        const std::size_t ic = (corner + 2) % n;
        const Path2DPoint& a = points[polygon[ia]];
        const Path2DPoint& b = points[polygon[ib]];
        const Path2DPoint& c = points[polygon[ic]];
        std::size_t farthest = n;
        float farthestDistance = 0.0f;
        for (std::size_t i = 0; i < n; ++i) {
            if (i == ia || i == ib || i == ic) {
                continue;
            }
            const Path2DPoint& p = points[polygon[i]];
            if (Side(a, b, p) > 0.0f && Side(b, c, p) > 0.0f && Side(c, a, p) > 0.0f) {
                const float distance = Side(c, a, p);
                if (farthest == n || distance > farthestDistance) {
                    farthest = i;
                    farthestDistance = distance;
                }
            }
        }
        if (farthest != n) {
            pending.push_back(Part(polygon, ib, farthest));
            pending.push_back(Part(polygon, farthest, ib));
        } else {
            pending.push_back(Polygon{polygon[ia], polygon[ib], polygon[ic]});
            // The rest from C round to A: B cut out in place and C brought to the head.
            polygon.erase(polygon.begin() + static_cast<std::ptrdiff_t>(ib));
            const std::size_t head = ic > ib ? ic - 1 : ic;
            std::rotate(polygon.begin(), polygon.begin() + static_cast<std::ptrdiff_t>(head), polygon.end());
            pending.push_back(std::move(polygon));
        }
    }
    return emitted;
}

}  // namespace ox
