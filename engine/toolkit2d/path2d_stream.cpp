/*
 * Stores a path as a run of chunks, one for each subpath, and reads it back. A chunk body is a
 * mark, a point count, a flags word and an offset, then the raw points; a flag bit tells whether
 * another subpath follows, so the reader needs no count of subpaths. Reading checks each body
 * before its node takes the points, and a failure anywhere empties the whole path. The size, write
 * and read functions must agree on this layout.
 */
#include <cmath>

#include "engine/core/chunk.h"
#include "engine/core/engine_instance.h"
#include "engine/core/error.h"
#include "engine/core/stream_typed.h"
#include "engine/toolkit2d/chunk_body.h"
#include "engine/toolkit2d/nested_chunks.h"
#include "engine/toolkit2d/path2d.h"
#include "engine/toolkit2d/toolkit2d_ids.h"

namespace ox {

namespace {

constexpr std::int32_t kPathBodyMark = 1;
// Four words of four bytes: mark, count, flags and offset.
constexpr std::uint32_t kPathBodyFixed = 16;
constexpr std::uint32_t kPointBytes = 24;
constexpr std::int32_t kSubpathClosed = 0x1;
constexpr std::int32_t kSubpathFlat = 0x2;
// Set on each subpath but the last; ReadSubpaths goes on for as long as it finds this bit.
constexpr std::int32_t kSubpathFollows = 0x4;

static_assert(sizeof(Path2DPoint) == kPointBytes, "points are read and written as their file form");

// Types 0 to 2 only, the first point no curve (a curve needs the point before it), and every run of
// curve points whole (three a curve).
bool PointsMakeSense(const Path2DPoint* points, std::int32_t count)
{
    // Counts the curve points since the last move or line. Move, curve, curve, line is refused at
    // the line, where the run is 2; a run of 6 passes as two curves.
    std::int32_t run = 0;
    for (std::int32_t i = 0; i < count; ++i) {
        const std::int32_t type = points[i].type;
        if (type < kPath2DMove || type > kPath2DCurve || (i == 0 && type == kPath2DCurve)) {
            return false;
        }
        if (type == kPath2DCurve) {
            ++run;
        } else if (run % 3 != 0) {
            return false;
        } else {
            run = 0;
        }
    }
    // A run that reaches the end of the points has no later point to check it, so it is checked
    // here.
    return run % 3 == 0;
}

// Reads one subpath chunk into the node; the flags word of the chunk comes back.
bool ReadSubpath(Path2D* node, Stream* stream, std::int32_t* flags, ChunkBody* enclosing)
{
    ChunkBody body;
    if (!ChunkBodyOpen(&body, stream, kChunkPath2D, enclosing)) {
        return false;
    }
    std::int32_t header[3] = {0, 0, 0};
    float offset = 0.0f;
    // The mark is read alone, since a body with another mark need not hold the remaining words.
    if (!ChunkBodyReadInt32(&body, header, 1)) {
        return false;
    }
    if (header[0] != kPathBodyMark) {
        // Not a path body: the path stays empty.
        *flags = 0;
        // With the flags at 0, the loop in ReadSubpaths ends here too.
        return ChunkBodyFinish(&body);
    }
    if (!ChunkBodyReadInt32(&body, header + 1, 2) || !ChunkBodyReadReal(&body, &offset, 1)) {
        return false;
    }
    const std::int32_t count = header[1];
    // Checked before memory is asked for, the sign first: cast to unsigned, a count of -1 would
    // become 4294967295.
    if (count < 0 || !ChunkBodyHasRoom(&body, static_cast<std::uint32_t>(count), kPointBytes)) {
        return count < 0 ? ChunkBodyRefuse(&body) : false;
    }
    Path2DPoint* points = nullptr;
    // An empty subpath keeps a null array, which is why the later frees test for null.
    if (count > 0) {
        points =
            static_cast<Path2DPoint*>(MemoryAlloc(kPointBytes * static_cast<std::size_t>(count), kHintToolkit2DRecord));
        if (points == nullptr) {
            ErrorReport(kPluginIdToolkit2D, kErrorOutOfMemory);
            return false;
        }
    }
    const bool read = ChunkBodyReadBytes(&body, points, kPointBytes * static_cast<std::uint32_t>(count));
    bool sane = read && PointsMakeSense(points, count);
    // A single infinite or NaN value refuses the whole subpath, so none reaches the node's points.
    // The loop stops at the first one, and does not run when the read or the type check failed.
    for (std::int32_t i = 0; sane && i < count; ++i) {
        sane = std::isfinite(points[i].x) && std::isfinite(points[i].y) && std::isfinite(points[i].nx) &&
               std::isfinite(points[i].ny) && std::isfinite(points[i].length);
    }
    // Only a body that was read in full but holds bad points is refused here; a failed read just
    // returns false below.
    if (read && !sane) {
        ChunkBodyRefuse(&body);
    }
    // The new points still belong to this function, so they are freed on failure. The node is not
    // touched until the body has been finished.
    if (!sane || !ChunkBodyFinish(&body)) {
        if (points != nullptr) {
            MemoryFree(points);
        }
        return false;
    }
    if (node->points != nullptr) {
        MemoryFree(node->points);
    }
    // The node owns the array from here on. Its capacity equals the count, so there is no spare
    // room for another point.
    node->points = points;
    node->count = count;
    node->capacity = count;
    node->closed = (header[2] & kSubpathClosed) != 0 ? 1 : 0;
    node->offset = offset;
    node->flat = 1;
    // The flat mark is worked out from the points and not taken from the flags word: one curve
    // point clears it for the whole subpath.
    for (std::int32_t i = 0; i < count; ++i) {
        node->flat = points[i].type == kPath2DCurve ? 0 : node->flat;
    }
    *flags = header[2];
    return true;
}

std::uint32_t SubpathSize(const Path2D* subpath)
{
    return kPathBodyFixed + kPointBytes * static_cast<std::uint32_t>(subpath->count);
}

// The subpath chunks of one path, the first into the head.
Path2D* ReadSubpaths(Path2D* path, Stream* stream, ChunkBody* enclosing)
{
    // The old content goes first, so a failed read leaves the path empty, not as it was before.
    Path2DEmpty(path);
    std::int32_t flags = 0;
    if (!ReadSubpath(path, stream, &flags, enclosing)) {
        Path2DEmpty(path);
        return nullptr;
    }
    while ((flags & kSubpathFollows) != 0) {
        // A new subpath of its own, even when the one before it is empty.
        Path2D* node = Path2DCreate();
        if (node == nullptr) {
            Path2DEmpty(path);
            return nullptr;
        }
        // Linked at the tail before it is read, which keeps the order of the stream and leaves the
        // node within reach of the head when a failure empties the path.
        path->last->next = node;
        path->last = node;
        if (!ReadSubpath(node, stream, &flags, enclosing)) {
            Path2DEmpty(path);
            return nullptr;
        }
    }
    return path;
}

}  // namespace

std::uint32_t Path2DStreamGetSize(const Path2D* path)
{
    // A null path gives 0. A single subpath of three points gives 16 + 3 * 24 = 88 bytes and its
    // chunk header.
    std::uint32_t size = 0;
    for (const Path2D* subpath = path; subpath != nullptr; subpath = subpath->next) {
        size += kChunkHeaderSize + SubpathSize(subpath);
    }
    return size;
}

const Path2D* Path2DStreamWrite(const Path2D* path, Stream* stream)
{
    if (path == nullptr || stream == nullptr) {
        ErrorReport(kPluginIdToolkit2D, kErrorInvalidArgument);
        return nullptr;
    }
    for (const Path2D* subpath = path; subpath != nullptr; subpath = subpath->next) {
        // The words and the offset must go out in the order in which ReadSubpath takes them, and
        // together fill the 16 bytes that SubpathSize counts before the points.
        const std::int32_t words[3] = {kPathBodyMark, subpath->count,
                                       (subpath->closed != 0 ? kSubpathClosed : 0) |
                                           (subpath->flat != 0 ? kSubpathFlat : 0) |
                                           (subpath->next != nullptr ? kSubpathFollows : 0)};
        if (StreamWriteChunkHeader(stream, kChunkPath2D, SubpathSize(subpath), kChunkWriteVersion, kChunkWriteBuild) ==
                nullptr ||
            StreamWriteInt32(stream, words, sizeof(words)) == nullptr ||
            StreamWriteReal(stream, &subpath->offset, 4) == nullptr) {
            return nullptr;
        }
        if (subpath->count > 0 &&
            StreamWrite(stream, subpath->points, kPointBytes * static_cast<std::uint32_t>(subpath->count)) == nullptr) {
            return nullptr;
        }
    }
    return path;
}

Path2D* Path2DStreamRead(Stream* stream)
{
    Path2D* path = Path2DCreate();
    // The path was made here, so it is destroyed when the read fails.
    if (path != nullptr && ReadSubpaths(path, stream, nullptr) == nullptr) {
        Path2DDestroy(path);
        return nullptr;
    }
    return path;
}

// For a path nested in another chunk: the stream comes from the enclosing body, which must not be
// null and is handed on to each subpath's ChunkBodyOpen.
Path2D* Path2DStreamReadWithin(ChunkBody* enclosing)
{
    Path2D* path = Path2DCreate();
    if (path != nullptr && ReadSubpaths(path, enclosing->stream, enclosing) == nullptr) {
        Path2DDestroy(path);
        return nullptr;
    }
    return path;
}

Path2D* Path2DStreamReadInto(Path2D* path, Stream* stream)
{
    if (path == nullptr || stream == nullptr) {
        ErrorReport(kPluginIdToolkit2D, kErrorInvalidArgument);
        return nullptr;
    }
    // On failure the path is emptied but not destroyed, as it belongs to the caller.
    return ReadSubpaths(path, stream, nullptr);
}

}  // namespace ox
