/*
 * Turns each material group of a build list into one triangle strip. For every group the adjacency
 * is computed, strips are grown from chosen start triangles until none is left, and the strips are
 * joined through repeated indices into the group's mesh part. Triangles not yet placed wait in
 * buckets numbered by how many of their edges border another such triangle, and these numbers are
 * kept up to date as strips take triangles. Trial growth marks triangles with a stamp instead of
 * touching the buckets, so raising the stamp undoes it. One scratch block and a few growable
 * arrays are reused from group to group.
 */
#include "engine/world/mesh_strips.h"

#include "engine/core/error.h"
#include "engine/core/memory.h"
#include "engine/world/mesh_adjacency.h"
#include "engine/world/mesh_parts.h"
#include "engine/world/world_ids.h"

namespace ox {

namespace {

constexpr MemoryHint kHintBuild = kMemoryHintTemporary | kPluginIdMeshes;

// The last two indices of a growing strip and its length.
struct StripEnds {
    std::uint16_t secondLast;
    std::uint16_t last;
    // Its parity decides whether Grow may swap.
    std::uint32_t count;
};

// A strip is held as a position in the pool rather than a pointer, because the pool may move when
// it grows.
struct StripSpan {
    std::uint32_t start;
    std::uint32_t count;
};

// Every strip of one group, in the order made.
struct GroupStrips {
    MeshIndices pool;
    StripSpan* spans;
    std::int32_t spanCount;
    std::int32_t spanCapacity;
};

std::int32_t NeighbourOf(const MeshStripState* state, std::int32_t triangle, std::int32_t edge)
{
    // Half-edge 14 is edge 2 of triangle 4. The negative case needs its own test, since -1 / 3 is
    // 0 and would name triangle 0.
    const std::int32_t halfEdge = state->neighbours[3 * triangle + edge];
    return halfEdge < 0 ? kNoNeighbour : halfEdge / 3;
}

// Accepts -1 for no neighbour. A triangle is unavailable once a strip has taken it, or while the
// current trial has stamped it.
bool IsFree(const MeshStripState* state, std::int32_t triangle)
{
    return triangle >= 0 && !state->used[triangle] && state->trialStamp[triangle] != state->stamp;
}

// Unlinks in constant time through the two links. For the first entry of a bucket bucketOf must
// still name that bucket, since its head is what changes.
void BucketRemove(MeshStripState* state, std::int32_t triangle)
{
    const std::int32_t next = state->bucketNext[triangle];
    const std::int32_t previous = state->bucketPrevious[triangle];
    if (previous >= 0) {
        state->bucketNext[previous] = next;
    } else {
        state->bucketHead[state->bucketOf[triangle]] = next;
    }
    if (next >= 0) {
        state->bucketPrevious[next] = previous;
    }
}

void BucketAddFront(MeshStripState* state, std::int32_t triangle, std::int32_t bucket)
{
    const std::int32_t head = state->bucketHead[bucket];
    state->bucketNext[triangle] = head;
    state->bucketPrevious[triangle] = -1;
    if (head >= 0) {
        state->bucketPrevious[head] = triangle;
    }
    state->bucketHead[bucket] = triangle;
    state->bucketOf[triangle] = static_cast<std::int8_t>(bucket);
}

// Puts a triangle into a strip for good: it leaves its bucket, its free neighbours move down one.
void Take(MeshStripState* state, std::int32_t triangle)
{
    state->used[triangle] = 1;
    BucketRemove(state, triangle);
    for (std::int32_t edge = 0; edge < 3; ++edge) {
        const std::int32_t neighbour = NeighbourOf(state, triangle, edge);
        // Used neighbours are in no bucket and must not be unlinked again. The bucket cannot fall
        // below 0, because adjacency is mutual and this edge was counted in the neighbour's
        // number; a triangle met across two edges moves down twice.
        if (neighbour >= 0 && !state->used[neighbour]) {
            const std::int32_t bucket = state->bucketOf[neighbour];
            BucketRemove(state, neighbour);
            BucketAddFront(state, neighbour, bucket - 1);
        }
    }
}

bool Append(MeshIndices* out, std::uint16_t index, StripEnds* ends)
{
    // Without an output only the ends and the length advance, so a trial follows the same path as
    // a real strip and cannot fail.
    if (out && !MeshIndicesAppend(out, index)) {
        return false;
    }
    ends->secondLast = ends->last;
    ends->last = index;
    ++ends->count;
    return true;
}

// Grows a strip across the edge of the triangle; with no output it is a trial, which marks trial
// flags only. False when memory failed.
bool Grow(MeshStripState* state, std::int32_t triangle, std::int32_t edge, StripEnds* ends, MeshIndices* out,
          MeshStripTrial* gained)
{
    for (;;) {
        const std::int32_t halfEdge = state->neighbours[3 * triangle + edge];
        // The strip ends at a border or at a triangle already taken or stamped; nothing is
        // appended for it.
        if (halfEdge < 0 || !IsFree(state, halfEdge / 3)) {
            return true;
        }
        const std::int32_t next = halfEdge / 3;
        const std::int32_t shared = halfEdge % 3;
        if (out) {
            Take(state, next);
        } else {
            state->trialStamp[next] = state->stamp;
        }
        ++gained->triangles;
        const std::uint16_t* v = state->triangles[next].vertices;
        // The shared edge runs from v[shared] to the vertex after it, so the third vertex is the
        // one two places on.
        const std::uint16_t third = v[(shared + 2) % 3];
        const bool lastAtEdgeStart = v[shared] == ends->last;
        // The strip leaves most cheaply over the edge between its last index and the third vertex.
        // With vertices 4, 5, 6, shared edge 0 and last index 4, that is edge 2, from 6 to 4; the
        // other way out is edge 1, from 5 to 6.
        const std::int32_t towardThird = lastAtEdgeStart ? (shared + 2) % 3 : (shared + 1) % 3;
        const std::int32_t remaining = lastAtEdgeStart ? (shared + 1) % 3 : (shared + 2) % 3;
        triangle = next;
        if (MeshStripEdgeBordersFree(state, next, towardThird)) {
            if (!Append(out, third, ends)) {
                return false;
            }
            edge = towardThird;
            continue;
        }
        // Leaving by the other edge costs one extra index. An end of s, l becomes s, l, s, t: the
        // triangle s, l, s is degenerate, l, s, t is the real one, and the strip goes on over the
        // edge s, t. At an odd length this is not tried and the strip ends with the third vertex.
        if (MeshStripEdgeBordersFree(state, next, remaining) && ends->count % 2 == 0) {
            ++gained->swaps;
            if (!Append(out, ends->secondLast, ends) || !Append(out, third, ends)) {
                return false;
            }
            edge = remaining;
            continue;
        }
        return Append(out, third, ends);
    }
}

// Rotation r starts the strip at vertex r, so it grows forward over edge r + 1 and backward over
// edge r. Where two edges border free triangles, the rotation is chosen so that both directions
// can grow; with all three free it is 1.
std::int32_t RotationOf(const MeshStripState* state, std::int32_t triangle)
{
    bool free[3];
    for (std::int32_t edge = 0; edge < 3; ++edge) {
        free[edge] = MeshStripEdgeBordersFree(state, triangle, edge);
    }
    if (free[2] && free[1]) {
        return 1;
    }
    if (free[0] && free[2]) {
        return 2;
    }
    if (free[1] && free[0]) {
        return 0;
    }
    // The free triangles on each edge, the triangle itself counted.
    const std::int32_t on0 = 1 + free[0];
    const std::int32_t on1 = 1 + free[1];
    const std::int32_t on2 = 1 + free[2];
    std::int32_t forward;
    if (on0 > on1) {
        forward = on0 > on2 ? 0 : 2;
    } else {
        forward = on2 >= on1 ? 2 : 1;
    }
    // Turns the forward edge back into a rotation: when only edge 1 borders a free triangle,
    // forward is 1, the rotation is 0, and growth goes over edge 0 + 1.
    return (forward + 2) % 3;
}

void ChooseLowestBucket(MeshStripState* state, std::int32_t* triangle, std::int32_t* rotation)
{
    // Bucket 0 is left out because BuildGroup handles it before asking for a choice. The search
    // starts with the triangles that have the fewest ways on, before their last neighbours are
    // used up.
    for (std::int32_t bucket = 1; bucket < kMeshBucketCount; ++bucket) {
        if (state->bucketHead[bucket] >= 0) {
            *triangle = state->bucketHead[bucket];
            break;
        }
    }
    *rotation = RotationOf(state, *triangle);
    if (!state->lookAhead) {
        return;
    }
    const std::int32_t first = *rotation;
    std::int32_t longest = -1;
    // Tries all three rotations, beginning with the one from RotationOf. Only a strictly longer
    // trial replaces the choice, so a tie keeps the earlier rotation.
    for (std::int32_t step = 0; step < 3; ++step) {
        const std::int32_t candidate = (first + step) % 3;
        const std::int32_t length = MeshStripTry(state, *triangle, candidate, true).triangles;
        if (length > longest) {
            longest = length;
            *rotation = candidate;
        }
    }
}

// The strip's indices must already be in the pool, as its length is whatever the pool has gained
// since the start.
bool AddSpan(GroupStrips* strips, std::uint32_t start)
{
    if (strips->spanCount == strips->spanCapacity) {
        const std::int32_t capacity = strips->spanCapacity ? 2 * strips->spanCapacity : 16;
        auto* grown = static_cast<StripSpan*>(
            MemoryRealloc(strips->spans, sizeof(StripSpan) * static_cast<std::size_t>(capacity), kHintBuild));
        if (!grown) {
            ErrorReport(kPluginIdWorldErrors, kErrorOutOfMemory);
            return false;
        }
        strips->spans = grown;
        strips->spanCapacity = capacity;
    }
    strips->spans[strips->spanCount++] = StripSpan{start, strips->pool.count - start};
    return true;
}

// The strip from a start: the backward part reversed without its first two indices, then the
// forward part. An odd backward part repeats its second-to-last index so that the start triangle
// keeps an even position.
bool MakeStrip(MeshStripState* state, std::int32_t triangle, std::int32_t rotation, MeshIndices* forward,
               MeshIndices* backward, GroupStrips* strips)
{
    // The start is taken before any growth, so that neither direction can run back into it.
    Take(state, triangle);
    const std::uint16_t* v = state->triangles[triangle].vertices;
    const std::uint16_t a = v[rotation];
    const std::uint16_t b = v[(rotation + 1) % 3];
    const std::uint16_t c = v[(rotation + 2) % 3];
    forward->count = 0;
    backward->count = 0;
    MeshStripTrial gained{0, 0};
    StripEnds ahead{0, 0, 0};
    StripEnds behind{0, 0, 0};
    // The forward part grows to its end first and the backward part gets what is left. The
    // backward part begins with b, a, the start edge seen from the other side, and grows over that
    // edge.
    if (!Append(forward, a, &ahead) || !Append(forward, b, &ahead) || !Append(forward, c, &ahead) ||
        !Grow(state, triangle, (rotation + 1) % 3, &ahead, forward, &gained) || !Append(backward, b, &behind) ||
        !Append(backward, a, &behind) || !Grow(state, triangle, rotation, &behind, backward, &gained)) {
        return false;
    }
    // With a backward part of b, a, x the strip would be x, a, b, c, with the start triangle at
    // position 1. Repeating a gives a, x, a, b, c, which moves it to position 2 behind a
    // degenerate triangle.
    if (backward->count % 2 == 1 && !Append(backward, backward->indices[backward->count - 2], &behind)) {
        return false;
    }
    const std::uint32_t start = strips->pool.count;
    // The last two steps are skipped because they are a and b, which the forward part brings
    // itself.
    for (std::uint32_t i = backward->count; i > 2; --i) {
        if (!MeshIndicesAppend(&strips->pool, backward->indices[i - 1])) {
            return false;
        }
    }
    for (std::uint32_t i = 0; i < forward->count; ++i) {
        if (!MeshIndicesAppend(&strips->pool, forward->indices[i])) {
            return false;
        }
    }
    return AddSpan(strips, start);
}

// For a triangle without free neighbours, which needs no rotation; taking it removes it from
// bucket 0.
bool MakeSingleStrip(MeshStripState* state, std::int32_t triangle, GroupStrips* strips)
{
    Take(state, triangle);
    const std::uint32_t start = strips->pool.count;
    for (const std::uint16_t vertex : state->triangles[triangle].vertices) {
        if (!MeshIndicesAppend(&strips->pool, vertex)) {
            return false;
        }
    }
    return AddSpan(strips, start);
}

bool AppendSpan(MeshIndices* joined, const GroupStrips& strips, const StripSpan& span)
{
    for (std::uint32_t i = 0; i < span.count; ++i) {
        if (!MeshIndicesAppend(joined, strips.pool.indices[span.start + i])) {
            return false;
        }
    }
    return true;
}

bool AppendRepeated(MeshIndices* joined, std::uint16_t index, std::int32_t times)
{
    for (std::int32_t i = 0; i < times; ++i) {
        if (!MeshIndicesAppend(joined, index)) {
            return false;
        }
    }
    return true;
}

// The first remaining strip that starts with the index, or -1.
std::int32_t FindStartingWith(const GroupStrips& strips, const std::uint8_t* joinedAlready, std::uint16_t index)
{
    for (std::int32_t i = 0; i < strips.spanCount; ++i) {
        if (!joinedAlready[i] && strips.pool.indices[strips.spans[i].start] == index) {
            return i;
        }
    }
    return -1;
}

// Joins the strips into one through degenerate triangles, starting with the strip made last; with
// winding kept every strip's first triangle lands on an even position.
bool JoinStrips(const GroupStrips& strips, bool keepWinding, MeshIndices* joined)
{
    // At least one strip is needed, since the last one made starts the result; a group has at
    // least one triangle, so BuildGroup arrives here with one.
    auto* joinedAlready =
        static_cast<std::uint8_t*>(MemoryCalloc(static_cast<std::size_t>(strips.spanCount), 1, kHintBuild));
    if (!joinedAlready) {
        ErrorReport(kPluginIdWorldErrors, kErrorOutOfMemory);
        return false;
    }
    const std::int32_t lastMade = strips.spanCount - 1;
    joinedAlready[lastMade] = 1;
    bool done = AppendSpan(joined, strips, strips.spans[lastMade]);
    for (std::int32_t left = strips.spanCount - 1; done && left > 0; --left) {
        // Every strip has three or more indices, so both of these entries exist.
        const std::uint16_t last = joined->indices[joined->count - 1];
        const std::uint16_t secondLast = joined->indices[joined->count - 2];
        const bool odd = joined->count % 2 == 1;
        std::int32_t next = FindStartingWith(strips, joinedAlready, last);
        if (next >= 0) {
            // The next strip begins with the index that ends this one, so it can follow directly;
            // at an odd length one repeat moves its start to an even position.
            done = AppendRepeated(joined, last, keepWinding && odd ? 1 : 0);
        } else if ((next = FindStartingWith(strips, joinedAlready, secondLast)) >= 0) {
            // Repeating the second-to-last index once puts the next strip at length + 1, which is
            // even when the length is odd; an even length takes a second repeat.
            done = AppendRepeated(joined, secondLast, keepWinding && !odd ? 2 : 1);
        } else {
            next = 0;
            // Ends within the array because left counts the strips that are not yet joined.
            while (joinedAlready[next]) {
                ++next;
            }
            const std::uint16_t first = strips.pool.indices[strips.spans[next].start];
            // Nothing matches, so both ends are repeated: 1 2 3 4 and 7 8 9 give 1 2 3 4 4 7 7 8
            // 9, with the second strip at position 6. From an odd length, 1 2 3 and 7 8 9 give 1 2
            // 3 3 7 7 7 8 9, again at position 6.
            done = AppendRepeated(joined, last, 1) && AppendRepeated(joined, first, keepWinding && odd ? 2 : 1);
        }
        joinedAlready[next] = 1;
        done = done && AppendSpan(joined, strips, strips.spans[next]);
    }
    MemoryFree(joinedAlready);
    return done;
}

// The state's arrays lie in one block with room for the largest group.
void PrepareState(MeshStripState* state, const MeshBuildTriangle* triangles, std::int32_t count, void* block,
                  const std::int32_t* neighbours)
{
    const std::size_t n = static_cast<std::size_t>(count);
    auto* bytes = static_cast<std::uint8_t*>(block);
    state->triangles = triangles;
    state->count = count;
    state->neighbours = neighbours;
    // The 4-byte arrays come first so that they stay aligned. For 10 triangles the arrays start at
    // bytes 0, 40, 80, 120 and 130, and the last ends at 140.
    state->trialStamp = reinterpret_cast<std::uint32_t*>(bytes);
    state->bucketNext = reinterpret_cast<std::int32_t*>(bytes + 4 * n);
    state->bucketPrevious = reinterpret_cast<std::int32_t*>(bytes + 8 * n);
    state->used = bytes + 12 * n;
    state->bucketOf = reinterpret_cast<std::int8_t*>(bytes + 13 * n);
    // Differs from the zeroed trial stamps below, so no triangle starts out as tried.
    state->stamp = 1;
    for (std::int32_t& head : state->bucketHead) {
        head = -1;
    }
    // Going backwards while adding at the front leaves the lowest triangle at the head of each
    // bucket.
    for (std::int32_t t = count - 1; t >= 0; --t) {
        state->used[t] = 0;
        state->trialStamp[t] = 0;
        std::int32_t neighbourCount = 0;
        for (std::int32_t edge = 0; edge < 3; ++edge) {
            neighbourCount += neighbours[3 * t + edge] >= 0;
        }
        BucketAddFront(state, t, neighbourCount);
    }
}

bool BuildGroup(MeshStripState* state, const MeshStripOptions& options, MeshIndices* forward, MeshIndices* backward,
                GroupStrips* strips, MeshIndices* joined)
{
    const MeshStripStartChoice choose = options.choose ? options.choose : &ChooseLowestBucket;
    // Serves as a flag rather than a number of triangles: it is recomputed as the count of buckets
    // that still hold something. Each pass takes at least the start triangle, which has to be a
    // free one from the buckets.
    for (std::int32_t left = state->count; left > 0;) {
        bool made;
        // Isolated triangles go first, because the default choice does not look into bucket 0.
        if (state->bucketHead[0] >= 0) {
            made = MakeSingleStrip(state, state->bucketHead[0], strips);
        } else {
            std::int32_t triangle = -1;
            std::int32_t rotation = 0;
            choose(state, &triangle, &rotation);
            made = MakeStrip(state, triangle, rotation, forward, backward, strips);
        }
        if (!made) {
            return false;
        }
        left = 0;
        for (std::int32_t bucket = 0; bucket < kMeshBucketCount; ++bucket) {
            left += state->bucketHead[bucket] >= 0;
        }
    }
    return JoinStrips(*strips, options.keepWinding, joined);
}

}  // namespace

bool MeshStripEdgeBordersFree(const MeshStripState* state, std::int32_t triangle, std::int32_t edge)
{
    return IsFree(state, NeighbourOf(state, triangle, edge));
}

// Measures the strip a start would give and leaves used flags and buckets as they are. The count
// includes the start triangle itself.
MeshStripTrial MeshStripTry(MeshStripState* state, std::int32_t triangle, std::int32_t rotation, bool backward)
{
    // A new stamp makes the marks of earlier trials void at once, without clearing the array.
    ++state->stamp;
    state->trialStamp[triangle] = state->stamp;
    const std::uint16_t* v = state->triangles[triangle].vertices;
    const std::uint16_t a = v[rotation];
    const std::uint16_t b = v[(rotation + 1) % 3];
    const std::uint16_t c = v[(rotation + 2) % 3];
    MeshStripTrial gained{1, 0};
    // The ends are set as if a, b, c had been written, so the swap test sees the same parity as in
    // MakeStrip.
    StripEnds ahead{b, c, 3};
    Grow(state, triangle, (rotation + 1) % 3, &ahead, nullptr, &gained);
    if (backward) {
        StripEnds behind{b, a, 2};
        Grow(state, triangle, rotation, &behind, nullptr, &gained);
    }
    // Raised again so that this trial's marks do not hide free triangles from later IsFree calls,
    // such as those in RotationOf.
    ++state->stamp;
    return gained;
}

// Reorders the list but leaves it to the caller, on failure as well. Null means that memory ran
// out or that the header could not be made.
MeshHeader* MeshBuildStrips(MeshBuildList* list, const MeshStripOptions& options)
{
    MeshSortByMaterial(list);
    const std::int32_t groups = MeshGroupCount(list);
    MeshPart* parts = MeshPartsCreate(groups);
    // Per triangle: trial stamp, two bucket links, used flag and bucket number.
    void* block = MemoryAlloc(14 * static_cast<std::size_t>(list->count), kHintBuild);
    MeshIndices forward{nullptr, 0, 0};
    MeshIndices backward{nullptr, 0, 0};
    GroupStrips strips{{nullptr, 0, 0}, nullptr, 0, 0};
    bool built = parts && block;
    // MeshPartsCreate reports its own failure, so only a missing block is reported here.
    if (parts && !block) {
        ErrorReport(kPluginIdWorldErrors, kErrorOutOfMemory);
    }
    std::int32_t part = 0;
    for (std::int32_t start = 0; built && start < list->count; ++part) {
        const std::int32_t end = MeshGroupEnd(list, start);
        const MeshBuildTriangle* group = list->triangles + start;
        // Triangle numbers in the adjacency and the state count from the start of the group, not
        // of the list.
        std::int32_t* neighbours = MeshAdjacencyCreate(group, end - start);
        MeshStripState state{};
        state.lookAhead = options.lookAhead;
        // Resetting the counts empties the arrays but keeps their memory for the next group.
        strips.pool.count = 0;
        strips.spanCount = 0;
        parts[part].material = group->material;
        if (neighbours) {
            PrepareState(&state, group, end - start, block, neighbours);
        }
        built = neighbours && BuildGroup(&state, options, &forward, &backward, &strips, &parts[part].indices);
        // The adjacency is made anew for each group and goes back here even when the group failed.
        MemoryFree(neighbours);
        start = end;
    }
    MeshHeader* header = built ? MeshHeaderAssemble(kMeshHeaderStrips, parts, groups) : nullptr;
    // Reached on success and failure alike; the header holds copies, so no scratch memory has to
    // outlive this point.
    MeshIndicesFree(&forward);
    MeshIndicesFree(&backward);
    MeshIndicesFree(&strips.pool);
    MemoryFree(strips.spans);
    MemoryFree(block);
    MeshPartsDestroy(parts, groups);
    return header;
}

// Has the signature of a MeshBuilder and ignores the data pointer. The null choice makes
// BuildGroup use ChooseLowestBucket.
MeshHeader* MeshBuildStripsJoined(MeshBuildList* list, void*)
{
    return MeshBuildStrips(list, MeshStripOptions{true, false, nullptr});
}

MeshHeader* MeshBuildStripsPlain(MeshBuildList* list, void*)
{
    return MeshBuildStrips(list, MeshStripOptions{false, false, nullptr});
}

MeshHeader* MeshBuildStripsLookAhead(MeshBuildList* list, void*)
{
    return MeshBuildStrips(list, MeshStripOptions{true, true, nullptr});
}

MeshHeader* MeshBuildStripsLookAheadPlain(MeshBuildList* list, void*)
{
    return MeshBuildStrips(list, MeshStripOptions{false, true, nullptr});
}

}  // namespace ox
