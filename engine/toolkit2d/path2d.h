#pragma once
// Paths: subpaths of moves, lines and cubic curves, each point carrying the stroke normal and the
// running length. For the end point of a segment from P to Q of length L the normal is
// ((Q.y - P.y) / L, (P.x - Q.x) / L), on the right of the direction, and the length P's length + L.
// When a segment follows another, the point between them takes the miter (N_prev + N) /
// ((N_prev + N) . N_prev), so that offsetting along it keeps the stroke width; a zero-length segment
// is not added and a near reversal keeps the plain normal, so that no normal is ever NaN or huge.

#include <cstdint>

#include "engine/core/stream.h"

namespace ox {

struct Brush2D;
struct Geometry;

enum Path2DPointType : std::int32_t {
    kPath2DMove = 0,
    kPath2DLine = 1,
    kPath2DCurve = 2,
};

// Also the 24-byte file form of a point.
struct Path2DPoint {
    std::int32_t type;
    float x;
    float y;
    float nx;
    float ny;
    float length;
};

// One node per subpath; the first node is the path's handle.
struct Path2D {
    Path2DPoint* points;
    std::int32_t count;
    std::int32_t capacity;  // equal to count in compact form
    std::int32_t closed;
    std::int32_t flat;  // 1 while the subpath holds no curve points
    float offset;       // shifts the stroke toward the left of the direction
    Path2D* next;
    Path2D* last;  // (head only) the subpath that receives new points
};

struct Path2DBox {
    float x;
    float y;
    float width;
    float height;
};

// The module: the path free list (32 entries a block by default) and the scratch path of flattening.
int Path2DModuleOpen();
void Path2DModuleClose();
std::int32_t Path2DSetFreeListParams(std::int32_t entriesPerBlock, std::int32_t blocksToReserve);

Path2D* Path2DCreate();
int Path2DDestroy(Path2D* path);
// Drops all subpaths but the first and empties it.
Path2D* Path2DEmpty(Path2D* path);
Path2D* Path2DCopy(const Path2D* path);
Path2D* Path2DCopyInto(Path2D* dst, const Path2D* src);

// The building operations answer the path, or null when memory ran out (the path keeps what it had).
// A move on an empty subpath fills it; otherwise a new subpath starts. A line or curve on an empty
// subpath starts it with a move.
Path2D* Path2DMoveTo(Path2D* path, float x, float y);
Path2D* Path2DLineTo(Path2D* path, float x, float y);
Path2D* Path2DLineToRelative(Path2D* path, float dx, float dy);
Path2D* Path2DCurveTo(Path2D* path, float x1, float y1, float x2, float y2, float x3, float y3);
Path2D* Path2DCurveToRelative(Path2D* path, float x1, float y1, float x2, float y2, float x3, float y3);
Path2D* Path2DClose(Path2D* path);

Path2D* Path2DRect(Path2D* path, float x, float y, float w, float h);
Path2D* Path2DRoundRect(Path2D* path, float x, float y, float w, float h, float radius);
Path2D* Path2DOval(Path2D* path, float x, float y, float w, float h);

// Appends the flattened points of one subpath to dst, at the toolkit's flatness.
Path2D* Path2DFlatten(Path2D* dst, const Path2D* subpath);
// Replaces every subpath that holds curves by its flattened form.
Path2D* Path2DFlattenAll(Path2D* path);
Path2D* Path2DGetBounds(const Path2D* path, Path2DBox* box);

Path2D* Path2DSetOffset(Path2D* path, float offset);
Path2D* Path2DRemoveSinglePoints(Path2D* path);
Path2D* Path2DMakeGrowable(Path2D* path);
Path2D* Path2DCompact(Path2D* path);
std::int32_t Path2DGetPointCount(const Path2D* subpath);

// Immediate drawing with the brush through the toolkit's vertex buffer, in batches.
Path2D* Path2DStroke(Path2D* path, const Brush2D* brush);
// Fills each closed subpath as a convex outline.
Path2D* Path2DFillConvex(Path2D* path, const Brush2D* brush);

// 1 when the point lies inside the first subpath by the even-odd rule.
int Path2DContainsPoint(const Path2D* subpath, float x, float y);

// dst = a + t x (b - a) for x, y, the normal and the length, subpath by subpath, for as many points
// as all three have.
Path2D* Path2DMorph(Path2D* dst, const Path2D* a, const Path2D* b, float t);

// Triangulates a simple polygon of count points (without a closing duplicate): writes three point
// indexes a triangle and answers the triangles written, at most count - 2. Holes are not handled.
std::int32_t Path2DTriangulate(const Path2DPoint* points, std::int32_t count, std::uint16_t* triangles);

// Chunk 0x1A1, one chunk a subpath. The readers find their chunks themselves.
std::uint32_t Path2DStreamGetSize(const Path2D* path);
const Path2D* Path2DStreamWrite(const Path2D* path, Stream* stream);
Path2D* Path2DStreamRead(Stream* stream);
Path2D* Path2DStreamReadInto(Path2D* path, Stream* stream);

// The module's scratch path, for flattening.
Path2D* Path2DScratch();
// Applies the point's miter with the segment normal that follows it.
void Path2DSetMiter(Path2DPoint* point, float nx, float ny);

}  // namespace ox
