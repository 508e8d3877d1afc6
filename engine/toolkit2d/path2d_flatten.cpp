/*
 * Turns curves into lines by halving them until their control points lie close enough to the
 * chord, and measures paths on the result. Path2DFlatten appends to a given path through
 * Path2DMoveTo and Path2DLineTo, which supply normals and lengths. Flattening a whole path and
 * taking its bounds both run each curved subpath through the module's one scratch path, so neither
 * may start while that path is in use.
 */
#include <algorithm>

#include "engine/toolkit2d/path2d.h"
#include "engine/toolkit2d/toolkit2d.h"

namespace ox {

namespace {

// Each level halves the curve: a curve becomes at most 2^7 = 128 lines.
constexpr std::int32_t kSubdivisionBudget = 7;

struct Point {
    float x;
    float y;
};

Point Middle(const Point& a, const Point& b)
{
    return Point{(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f};
}

// True when C lies closer than the tolerance to the line through P0 with direction D.
bool NearChord(const Point& c, const Point& p0, float dx, float dy, float tolerance2)
{
    // Compares squares to avoid a root: the squared distance from the line is |C|^2 - along^2 /
    // |D|^2, multiplied through by |D|^2. With D (10, 0), C (5, 1) and tolerance2 4, 2500 > 2200
    // holds; with 0.25, 2500 > 2575 does not. A zero D gives 0 > 0, so a curve that ends where it
    // starts is split, not dropped.
    const float cx = c.x - p0.x;
    const float cy = c.y - p0.y;
    const float along = cx * dx + cy * dy;
    return along * along > (dx * dx + dy * dy) * (cx * cx + cy * cy - tolerance2);
}

bool Subdivide(Path2D* dst, const Point& p0, const Point& c1, const Point& c2, const Point& p3, std::int32_t budget,
               float tolerance2)
{
    const float dx = p3.x - p0.x;
    const float dy = p3.y - p0.y;
    if (budget == 0 || (NearChord(c1, p0, dx, dy, tolerance2) && NearChord(c2, p0, dx, dy, tolerance2))) {
        // Just the end point is added, because P0 is already the last point of dst.
        return Path2DLineTo(dst, p3.x, p3.y) != nullptr;
    }
    // Repeated midpoints give the two halves' control points, with mid on the curve itself. For
    // (0, 0), (0, 8), (8, 8), (8, 0): ab is (2, 6), bc is (6, 6) and mid is (4, 6).
    const Point a = Middle(p0, c1);
    const Point b = Middle(c1, c2);
    const Point c = Middle(c2, p3);
    const Point ab = Middle(a, b);
    const Point bc = Middle(b, c);
    const Point mid = Middle(ab, bc);
    // The first half must go first, as each line starts from the point added last.
    return Subdivide(dst, p0, a, ab, mid, budget - 1, tolerance2) &&
           Subdivide(dst, mid, bc, c, p3, budget - 1, tolerance2);
}

// Box of one flat subpath's points.
void Grow(const Path2D* subpath, float* minX, float* minY, float* maxX, float* maxY, bool* any)
{
    // The first point seen sets the box, so that the zeros it starts from never count as a point.
    for (std::int32_t i = 0; i < subpath->count; ++i) {
        const Path2DPoint& p = subpath->points[i];
        *minX = *any ? std::min(*minX, p.x) : p.x;
        *minY = *any ? std::min(*minY, p.y) : p.y;
        *maxX = *any ? std::max(*maxX, p.x) : p.x;
        *maxY = *any ? std::max(*maxY, p.y) : p.y;
        *any = true;
    }
}

}  // namespace

// The source must not be the subpath of dst that receives the points, since its array is read
// while dst grows. An empty source adds nothing.
Path2D* Path2DFlatten(Path2D* dst, const Path2D* subpath)
{
    if (dst == nullptr || subpath == nullptr || subpath->count == 0) {
        return dst;
    }
    const float tolerance2 = Toolkit2DGetSquaredFlatness();
    const Path2DPoint* points = subpath->points;
    if (Path2DMoveTo(dst, points[0].x, points[0].y) == nullptr) {
        return nullptr;
    }
    for (std::int32_t i = 1; i < subpath->count; ++i) {
        const Path2DPoint& p = points[i];
        bool added = false;
        // A curve is a run of three points, two controls and the end, starting from the point
        // before the run. A curve point without two more after it is taken as a line.
        if (p.type == kPath2DCurve && i + 2 < subpath->count) {
            const Path2DPoint& before = points[i - 1];
            added = Subdivide(dst, Point{before.x, before.y}, Point{p.x, p.y}, Point{points[i + 1].x, points[i + 1].y},
                              Point{points[i + 2].x, points[i + 2].y}, kSubdivisionBudget, tolerance2);
            i += 2;
        } else if (p.type == kPath2DMove) {
            added = Path2DMoveTo(dst, p.x, p.y) != nullptr;
        } else {
            added = Path2DLineTo(dst, p.x, p.y) != nullptr;
        }
        if (!added) {
            return nullptr;
        }
    }
    return subpath->closed != 0 ? Path2DClose(dst) : dst;
}

Path2D* Path2DFlattenAll(Path2D* path)
{
    Path2D* scratch = Path2DScratch();
    if (path == nullptr || scratch == nullptr) {
        return nullptr;
    }
    for (Path2D* subpath = path; subpath != nullptr; subpath = subpath->next) {
        if (subpath->flat != 0) {
            continue;
        }
        Path2DEmpty(scratch);
        // On failure this subpath keeps its curves, while those before it are already flattened.
        if (Path2DFlatten(scratch, subpath) == nullptr) {
            return nullptr;
        }
        // The flattened points change places with the curved ones, which the scratch path frees later.
        std::swap(subpath->points, scratch->points);
        std::swap(subpath->count, scratch->count);
        std::swap(subpath->capacity, scratch->capacity);
        subpath->flat = 1;
    }
    Path2DEmpty(scratch);
    return path;
}

// Bounds the outline without stroke width. Curves count by their flattened points, so a control
// point at y 8 does not raise the box when the curve peaks at 6. A path without points gives a
// zero box, and a failure leaves the box unwritten.
Path2D* Path2DGetBounds(const Path2D* path, Path2DBox* box)
{
    Path2D* scratch = Path2DScratch();
    if (path == nullptr || box == nullptr || scratch == nullptr) {
        return nullptr;
    }
    float minX = 0.0f;
    float minY = 0.0f;
    float maxX = 0.0f;
    float maxY = 0.0f;
    bool any = false;
    for (const Path2D* subpath = path; subpath != nullptr; subpath = subpath->next) {
        if (subpath->flat != 0) {
            Grow(subpath, &minX, &minY, &maxX, &maxY, &any);
            continue;
        }
        Path2DEmpty(scratch);
        if (Path2DFlatten(scratch, subpath) == nullptr) {
            return nullptr;
        }
        Grow(scratch, &minX, &minY, &maxX, &maxY, &any);
    }
    Path2DEmpty(scratch);
    *box = Path2DBox{minX, minY, maxX - minX, maxY - minY};
    return const_cast<Path2D*>(path);
}

}  // namespace ox
