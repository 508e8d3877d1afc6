/*
 * Builds and edits paths as linked lists of pool nodes, one node per subpath, where the first node
 * is the handle and its last pointer names the subpath that receives points. Moves, lines and
 * curves all end in Append, and AddSegment works out each normal and running length on the way,
 * going back to the previous point to turn its plain normal into a miter. The node pool and the
 * scratch path are shared by the whole module, so Path2DModuleOpen must succeed before a path is
 * created.
 */
#include "engine/toolkit2d/path2d.h"

#include <cmath>
#include <cstring>

#include "engine/core/error.h"
#include "engine/toolkit2d/record_pool.h"
#include "engine/toolkit2d/toolkit2d_ids.h"

namespace ox {

namespace {

RecordPool paths{sizeof(Path2D), 32, 0, nullptr};
// Flattening's scratch path, made at open.
Path2D* scratch = nullptr;

// A turn sharper than this (the miter's denominator 1 + cos of the turn) would stretch the miter
// past four times the stroke width: such a corner keeps the plain normal.
constexpr float kSmallestMiterDenominator = 0.125f;

// The node comes back zeroed, flat, and with last pointing at itself, so it can serve as a path's
// head or be linked in as a later subpath.
Path2D* NewNode()
{
    auto* node = static_cast<Path2D*>(RecordPoolAlloc(&paths));
    if (node == nullptr) {
        return nullptr;
    }
    *node = Path2D{};
    node->flat = 1;
    node->last = node;
    return node;
}

void FreeNode(Path2D* node)
{
    if (node->points != nullptr) {
        MemoryFree(node->points);
    }
    RecordPoolFree(&paths, node);
}

// Grows to 8 points, then by doubling, or straight to count if that is more: capacity 8 becomes 16
// for 9 points, but 20 for 20 points. On failure the old array and capacity stay in place. Success
// may move the array, so references to points taken earlier no longer hold.
bool Reserve(Path2D* subpath, std::int32_t count)
{
    if (count <= subpath->capacity) {
        return true;
    }
    std::int32_t capacity = subpath->capacity < 8 ? 8 : subpath->capacity * 2;
    capacity = capacity < count ? count : capacity;
    auto* grown = static_cast<Path2DPoint*>(
        MemoryRealloc(subpath->points, sizeof(Path2DPoint) * static_cast<std::size_t>(capacity), kHintToolkit2DGrow));
    if (grown == nullptr) {
        ErrorReport(kPluginIdToolkit2D, kErrorOutOfMemory);
        return false;
    }
    subpath->points = grown;
    subpath->capacity = capacity;
    return true;
}

bool Append(Path2D* subpath, const Path2DPoint& point)
{
    if (!Reserve(subpath, subpath->count + 1)) {
        return false;
    }
    subpath->points[subpath->count++] = point;
    return true;
}

// A move point starts with a zero normal and gets one from the first segment that leaves it.
bool HasNormal(const Path2DPoint& point)
{
    return point.nx != 0.0f || point.ny != 0.0f;
}

// A segment point after the subpath's last point: its normal and length, and the miter of the point
// before it. A zero-length line adds nothing; a zero-length curve point (its run must stay whole)
// repeats the normal and length before it.
Path2D* AddSegment(Path2D* path, std::int32_t type, float x, float y)
{
    Path2D* subpath = path->last;
    if (subpath->count == 0) {
        return Path2DMoveTo(path, x, y);
    }
    // Room is made before the reference to the previous point is taken: the Append calls below
    // then neither move the array nor fail.
    if (!Reserve(subpath, subpath->count + 1)) {
        return nullptr;
    }
    Path2DPoint& previous = subpath->points[subpath->count - 1];
    const float dx = x - previous.x;
    const float dy = y - previous.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    // Cleared ahead of the length test, since a zero-length curve point is stored too and the
    // subpath must still count as curved.
    if (type == kPath2DCurve) {
        subpath->flat = 0;
    }
    // The negated comparison also catches a NaN length, and the second test an infinite one, so
    // neither reaches the divisions below.
    if (!(length > 0.0f) || !std::isfinite(length)) {
        if (type == kPath2DCurve) {
            Append(subpath, Path2DPoint{type, x, y, previous.nx, previous.ny, previous.length});
        }
        return path;
    }
    // From (0, 0) to (3, 4) the length is 5 and the normal (0.8, -0.6).
    const float nx = dy / length;
    const float ny = -dx / length;
    if (HasNormal(previous)) {
        Path2DSetMiter(&previous, nx, ny);
    } else {
        previous.nx = nx;
        previous.ny = ny;
    }
    Append(subpath, Path2DPoint{type, x, y, nx, ny, previous.length + length});
    return path;
}

// The last subpath must hold a point. The reference points into its array and is good only until
// that array grows.
const Path2DPoint& LastPoint(const Path2D* path)
{
    const Path2D* subpath = path->last;
    return subpath->points[subpath->count - 1];
}

// Copies the src subpath's points and flags into dst, compact.
bool CopySubpath(Path2D* dst, const Path2D* src)
{
    // Zeroed first, so that a failed Reserve leaves an empty subpath rather than stale points.
    dst->count = 0;
    if (src->count > 0 && !Reserve(dst, src->count)) {
        return false;
    }
    if (src->count > 0) {
        std::memcpy(dst->points, src->points, sizeof(Path2DPoint) * static_cast<std::size_t>(src->count));
    }
    dst->count = src->count;
    dst->closed = src->closed;
    dst->flat = src->flat;
    dst->offset = src->offset;
    return true;
}

}  // namespace

int Path2DModuleOpen()
{
    // Closing first lets the module be opened again without losing the previous scratch path. The
    // pool has to open before Path2DCreate, which takes its node from it.
    Path2DModuleClose();
    if (!RecordPoolOpen(&paths) || (scratch = Path2DCreate()) == nullptr) {
        Path2DModuleClose();
        return 0;
    }
    return 1;
}

void Path2DModuleClose()
{
    // The scratch path returns its node to the pool, so it goes before the pool closes.
    if (scratch != nullptr) {
        Path2DDestroy(scratch);
        scratch = nullptr;
    }
    RecordPoolClose(&paths);
}

std::int32_t Path2DSetFreeListParams(std::int32_t entriesPerBlock, std::int32_t blocksToReserve)
{
    return RecordPoolSetParams(&paths, entriesPerBlock, blocksToReserve);
}

// One path shared by its users: its contents last until the next of them empties it. Null while
// the module is closed.
Path2D* Path2DScratch()
{
    return scratch;
}

// The point must still hold a unit normal, for then the denominator is 1 + cos of the turn and the
// miter's length is sqrt(2 / denominator), which is 4 at the limit of 0.125. For a right-angle
// turn from normal (0, -1) to (1, 0) the sum is (1, -1), the denominator 1 and the miter (1, -1).
void Path2DSetMiter(Path2DPoint* point, float nx, float ny)
{
    const float sx = point->nx + nx;
    const float sy = point->ny + ny;
    const float denominator = sx * point->nx + sy * point->ny;
    if (denominator > kSmallestMiterDenominator) {
        point->nx = sx / denominator;
        point->ny = sy / denominator;
    }
}

Path2D* Path2DCreate()
{
    return NewNode();
}

int Path2DDestroy(Path2D* path)
{
    if (path == nullptr) {
        return 0;
    }
    while (path != nullptr) {
        Path2D* next = path->next;
        FreeNode(path);
        path = next;
    }
    return 1;
}

// The head keeps its point array and capacity for reuse, and its offset is left as it was.
Path2D* Path2DEmpty(Path2D* path)
{
    if (path == nullptr) {
        return nullptr;
    }
    Path2DDestroy(path->next);
    path->next = nullptr;
    path->last = path;
    path->count = 0;
    path->closed = 0;
    path->flat = 1;
    return path;
}

Path2D* Path2DCopy(const Path2D* path)
{
    if (path == nullptr) {
        return nullptr;
    }
    Path2D* copy = Path2DCreate();
    if (copy != nullptr && Path2DCopyInto(copy, path) == nullptr) {
        Path2DDestroy(copy);
        return nullptr;
    }
    return copy;
}

Path2D* Path2DCopyInto(Path2D* dst, const Path2D* src)
{
    // Copying a path onto itself must stop here, as emptying dst would destroy the source.
    if (dst == nullptr || src == nullptr || dst == src) {
        return dst;
    }
    Path2DEmpty(dst);
    if (!CopySubpath(dst, src)) {
        return nullptr;
    }
    for (const Path2D* from = src->next; from != nullptr; from = from->next) {
        Path2D* node = NewNode();
        if (node == nullptr) {
            return nullptr;
        }
        // Linked before its points are copied, so that after a failure the node still belongs to
        // dst and is freed with it.
        dst->last->next = node;
        dst->last = node;
        if (!CopySubpath(node, from)) {
            return nullptr;
        }
    }
    return dst;
}

Path2D* Path2DMoveTo(Path2D* path, float x, float y)
{
    if (path == nullptr) {
        return nullptr;
    }
    Path2D* subpath = path->last;
    if (subpath->count > 0) {
        subpath = NewNode();
        if (subpath == nullptr) {
            return nullptr;
        }
        path->last->next = subpath;
        path->last = subpath;
    }
    return Append(subpath, Path2DPoint{kPath2DMove, x, y, 0.0f, 0.0f, 0.0f}) ? path : nullptr;
}

Path2D* Path2DLineTo(Path2D* path, float x, float y)
{
    return path != nullptr ? AddSegment(path, kPath2DLine, x, y) : nullptr;
}

Path2D* Path2DLineToRelative(Path2D* path, float dx, float dy)
{
    if (path == nullptr) {
        return nullptr;
    }
    if (path->last->count == 0) {
        return Path2DMoveTo(path, dx, dy);
    }
    const Path2DPoint& from = LastPoint(path);
    // The coordinates are summed and passed by value, so it does no harm when AddSegment moves the
    // array that the reference points into.
    return AddSegment(path, kPath2DLine, from.x + dx, from.y + dy);
}

Path2D* Path2DCurveTo(Path2D* path, float x1, float y1, float x2, float y2, float x3, float y3)
{
    if (path == nullptr) {
        return nullptr;
    }
    // An empty subpath starts at the first control point, so the curve's first point then has zero
    // length but is still stored.
    if (path->last->count == 0 && Path2DMoveTo(path, x1, y1) == nullptr) {
        return nullptr;
    }
    // Room for the whole run first, so that a curve is never left with one or two of its points.
    if (!Reserve(path->last, path->last->count + 3)) {
        return nullptr;
    }
    // The results can be ignored: the subpath has a point and room for three more, so none of
    // these calls can fail.
    AddSegment(path, kPath2DCurve, x1, y1);
    AddSegment(path, kPath2DCurve, x2, y2);
    AddSegment(path, kPath2DCurve, x3, y3);
    return path;
}

// The three offsets are all taken from the current point, not each from the one before; on an
// empty subpath they count from the origin.
Path2D* Path2DCurveToRelative(Path2D* path, float x1, float y1, float x2, float y2, float x3, float y3)
{
    if (path == nullptr) {
        return nullptr;
    }
    float fromX = 0.0f;
    float fromY = 0.0f;
    if (path->last->count > 0) {
        fromX = LastPoint(path).x;
        fromY = LastPoint(path).y;
    }
    return Path2DCurveTo(path, fromX + x1, fromY + y1, fromX + x2, fromY + y2, fromX + x3, fromY + y3);
}

Path2D* Path2DClose(Path2D* path)
{
    if (path == nullptr) {
        return nullptr;
    }
    Path2D* subpath = path->last;
    if (subpath->count == 0) {
        return path;
    }
    // A copy, since the closing line may move the array. For the same reason the start and end are
    // looked up again below.
    const Path2DPoint first = subpath->points[0];
    const Path2DPoint& last = subpath->points[subpath->count - 1];
    if ((last.x != first.x || last.y != first.y) && AddSegment(path, kPath2DLine, first.x, first.y) == nullptr) {
        return nullptr;
    }
    Path2DPoint& start = subpath->points[0];
    Path2DPoint& end = subpath->points[subpath->count - 1];
    // Both ends get the same normal, so a stroke's first and last pairs meet without a gap. If the
    // turn is too sharp for a miter, both take the start's plain normal. A square drawn with four
    // points has five here, the last repeating the first.
    if (subpath->count > 1 && HasNormal(start) && HasNormal(end)) {
        Path2DSetMiter(&start, end.nx, end.ny);
        end.nx = start.nx;
        end.ny = start.ny;
    }
    subpath->closed = 1;
    return path;
}

// Reaches just the subpaths that exist now; one started later begins with offset 0.
Path2D* Path2DSetOffset(Path2D* path, float offset)
{
    for (Path2D* subpath = path; subpath != nullptr; subpath = subpath->next) {
        subpath->offset = offset;
    }
    return path;
}

Path2D* Path2DRemoveSinglePoints(Path2D* path)
{
    if (path == nullptr) {
        return nullptr;
    }
    // The head is the handle and stays: a single-point head takes over the next subpath.
    while (path->count == 1 && path->next != nullptr) {
        Path2D* next = path->next;
        MemoryFree(path->points);
        path->points = next->points;
        path->count = next->count;
        path->capacity = next->capacity;
        path->closed = next->closed;
        path->flat = next->flat;
        path->offset = next->offset;
        path->next = next->next;
        // The array now belongs to the head, so the pointer is cleared to keep FreeNode from
        // freeing it.
        next->points = nullptr;
        FreeNode(next);
    }
    // With no subpath left to take over, a lone point leaves an empty head.
    if (path->count == 1) {
        path->count = 0;
    }
    // The old last node may have been freed, so last is rebuilt as the walk below passes each node
    // that stays. The walk does not advance after a removal, so that runs of single points go too.
    path->last = path;
    for (Path2D* subpath = path; subpath->next != nullptr;) {
        Path2D* next = subpath->next;
        if (next->count == 1) {
            subpath->next = next->next;
            FreeNode(next);
        } else {
            subpath = next;
        }
        path->last = subpath;
    }
    return path;
}

Path2D* Path2DMakeGrowable(Path2D* path)
{
    // Points grow from the compact form as from the growable one.
    return path;
}

// Trims each array to its count. If shrinking fails the larger array simply stays, so the path is
// valid either way and the answer is the path.
Path2D* Path2DCompact(Path2D* path)
{
    for (Path2D* subpath = path; subpath != nullptr; subpath = subpath->next) {
        if (subpath->count == subpath->capacity) {
            continue;
        }
        if (subpath->count == 0) {
            MemoryFree(subpath->points);
            subpath->points = nullptr;
            subpath->capacity = 0;
            continue;
        }
        auto* exact = static_cast<Path2DPoint*>(MemoryRealloc(
            subpath->points, sizeof(Path2DPoint) * static_cast<std::size_t>(subpath->count), kHintToolkit2DRecord));
        if (exact != nullptr) {
            subpath->points = exact;
            subpath->capacity = subpath->count;
        }
    }
    return path;
}

std::int32_t Path2DGetPointCount(const Path2D* subpath)
{
    return subpath != nullptr ? subpath->count : 0;
}

}  // namespace ox
