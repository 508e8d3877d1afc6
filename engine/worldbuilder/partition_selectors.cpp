/*
 * Chooses the plane that cuts a sector, answering its cost and filling the evaluation, or kNoPlane
 * when the sector should not be cut. The default selector works in stages: empty space first,
 * then, only for sectors over the limits, planes of preferred boxes, median candidates and finally
 * mid planes. The balanced selector instead searches the longest axis for even polygon counts. The
 * evaluation passed in is meaningful only when the answer is not kNoPlane, because a failed
 * attempt may already have written to it.
 */
#include "engine/worldbuilder/partition_selectors.h"

#include <algorithm>
#include <cmath>

#include "engine/core/memory.h"
#include "engine/worldbuilder/interval_list.h"
#include "engine/worldbuilder/partition_candidates.h"
#include "engine/worldbuilder/partition_costs.h"
#include "engine/worldbuilder/world_builder_ids.h"

namespace ox {

namespace {

constexpr std::int32_t kDeepestSelection = 31;
constexpr float kSmallestGap = 0.001f;
constexpr float kFlatSector = 0.002f;
constexpr float kSideGapFraction = 0.15f;
constexpr float kInnerGapFraction = 0.05f;
constexpr std::int32_t kBalancedSteps = 16;

// How far a plane sits inside a gap: one unit in the last place of the float, and at least a little
// more than the plane tolerance near zero.
float GapEpsilon(float value)
{
    // The step has to exceed the 0.001 tolerance of the evaluation, or polygons at the gap's edge
    // would count as lying on the plane.
    if (std::fabs(value) <= 1.0f) {
        return 0.0011f;
    }
    int exponent = 0;
    // For 100 the exponent is 7, so epsilon is 2^-18, about 0.000004, and the function answers
    // about 0.001004.
    std::frexp(value, &exponent);
    // frexp gives a mantissa in [0.5, 1): the base-2 exponent of the value is one less.
    const float epsilon = std::ldexp(1.0f, exponent - 1 - 24);
    return epsilon <= kSmallestGap ? epsilon + kSmallestGap : epsilon;
}

// Needs at least one vertex, because the box starts from the first.
BoundingBox BoxOfVertices(const BuildSector* sector)
{
    BoundingBox box;
    BoundingBoxInitialize(&box, &sector->vertices.items[0].position);
    for (std::int32_t i = 1; i < sector->vertices.count; ++i) {
        BoundingBoxAddPoint(&box, &sector->vertices.items[i].position);
    }
    return box;
}

// A gap found on an axis: the plane in it and its size.
struct Gap {
    std::int32_t type;
    float value;
    // The whole empty width, not the distance from the plane to an edge.
    float size;
};

// The gap is worth a plane when it exceeds the fraction of the extent, itself more than a sliver.
float GapCost(BuildSector* sector, const Gap& gap, float fraction, PartitionEvaluation* partition)
{
    // With a fraction of 0.15 and an extent of 20, a gap has to exceed 3: one of 4 costs -4 and
    // one of 2 gets no plane. Wider gaps cost less, so they win the comparison.
    const float least = fraction * BoxExtent(sector->box, gap.type);
    if (!(gap.size > least && least > kSmallestGap)) {
        return kNoPlane;
    }
    // The evaluation walks all the polygons, so it runs only for a gap that has passed the size
    // test.
    if (!WorldImportPartitionEvaluatePlane(sector, gap.type, gap.value, partition)) {
        return kNoPlane;
    }
    return -gap.size;
}

// The last gap between neighbouring intervals, in increasing order, that can be cut next to one of
// its edges without cutting an avoid box and well inside the sector box.
bool FindIntervalGap(BuildSector* sector, std::int32_t type, const GrowArray<Interval>& intervals, Gap* gap)
{
    bool found = false;
    // Keeps planes more than 0.001 away from both faces of the sector box.
    const float lowest = AxisValue(sector->box.inf, type) + kSmallestGap;
    const float highest = AxisValue(sector->box.sup, type) - kSmallestGap;
    for (std::int32_t i = 1; i < intervals.count; ++i) {
        const float below = intervals.items[i - 1].high;
        const float above = intervals.items[i].low;
        const float nearBelow = below + GapEpsilon(below);
        const float nearAbove = above - GapEpsilon(above);
        for (const float value : {nearBelow, nearAbove}) {
            // The tests against below and above reject gaps narrower than the step itself: between
            // 0 and 0.001 the first plane would land at 0.0011, past the far edge. The plane at
            // the upper edge is tried only when the one at the lower edge is refused.
            if (value > lowest && value < highest && value > below && value < above &&
                !PartitionCutsAvoidBox(sector, type, value)) {
                *gap = Gap{type, value, above - below};
                found = true;
                break;
            }
        }
    }
    return found;
}

// Scoring by PartitionCostExtent makes the candidate on the longest axis win.
float MidPlanes(BuildSector* sector, PartitionDepth* depth, PartitionEvaluation* partition, bool respectAvoidBoxes)
{
    const CandidateSearch search{&PartitionCandidatesMidPlanes, nullptr, &PartitionCostExtent, nullptr,
                                 respectAvoidBoxes};
    return PartitionBestCandidate(sector, depth, partition, search);
}

// The longest axis, the first of equals taking y over x and z over both.
std::int32_t LongestAxis(const BoundingBox& box)
{
    const float x = BoxExtent(box, kPlaneX);
    const float y = BoxExtent(box, kPlaneY);
    const float z = BoxExtent(box, kPlaneZ);
    std::int32_t type = x > y ? kPlaneX : kPlaneY;
    if (z >= std::max(x, y)) {
        type = kPlaneZ;
    }
    return type;
}

}  // namespace

// Equal costs keep the earlier plane, and a candidate costing kNoPlane cannot replace a best that
// is still kNoPlane.
float PartitionKeepBetter(float cost, const PartitionEvaluation& candidate, float bestCost, PartitionEvaluation* best)
{
    if (cost < bestCost) {
        *best = candidate;
        return cost;
    }
    return bestCost;
}

// Looks for empty room between the geometry and the faces of the sector box. Data, when given,
// points to the fraction of the extent that the gap must exceed.
float PartitionFindSideGap(BuildSector* sector, PartitionDepth*, PartitionEvaluation* partition, void* data)
{
    const float fraction = data ? *static_cast<const float*>(data) : kSideGapFraction;
    if (sector->vertices.count == 0) {
        return kNoPlane;
    }
    // A sector that is nearly flat on even one axis gets no side gap.
    for (const std::int32_t type : kPlaneTypes) {
        if (!(BoxExtent(sector->box, type) > kFlatSector)) {
            return kNoPlane;
        }
    }
    const BoundingBox geometry = BoxOfVertices(sector);
    Gap best{kPlaneX, 0.0f, kSmallestGap};
    bool found = false;
    for (const std::int32_t type : kPlaneTypes) {
        const float top = AxisValue(geometry.sup, type);
        const float bottom = AxisValue(geometry.inf, type);
        // Geometry ending at 80 in a box ending at 100 leaves a gap of 20 with the plane at about
        // 80.001. On an extent of 100 the default fraction asks for 15, so the cost is -20.
        const Gap above{type, top + GapEpsilon(top), AxisValue(sector->box.sup, type) - top};
        const Gap below{type, bottom - GapEpsilon(bottom), bottom - AxisValue(sector->box.inf, type)};
        for (const Gap& gap : {above, below}) {
            // The widest gap over the three axes wins, the earlier one on a tie. A gap whose plane
            // would cut an avoid box is passed over, so a narrower one can take its place.
            if (gap.size > best.size && !PartitionCutsAvoidBox(sector, gap.type, gap.value)) {
                best = gap;
                found = true;
            }
        }
    }
    // Only the winner is put to the fraction test; if it fails, no narrower gap is tried.
    return found ? GapCost(sector, best, fraction, partition) : kNoPlane;
}

float PartitionFindInnerGap(BuildSector* sector, PartitionDepth*, PartitionEvaluation* partition, void* data)
{
    const float fraction = data ? *static_cast<const float*>(data) : kInnerGapFraction;
    IntervalList list;
    Gap best{kPlaneX, 0.0f, 0.0f};
    bool found = false;
    for (const std::int32_t type : kPlaneTypes) {
        // The list is shared by the three axes, so the intervals of the previous one must go
        // first.
        list.intervals.count = 0;
        Gap gap{};
        if (!IntervalListOfPolygons(sector, type, &list,
                                    [](const PolygonEntry*, std::int32_t, const PolygonEntry&) { return true; })) {
            // Leaves the loop instead of the function so that the list is still freed. A gap found
            // on an earlier axis remains usable.
            break;
        }
        if (FindIntervalGap(sector, type, list.intervals, &gap) && gap.size > best.size) {
            best = gap;
            found = true;
        }
    }
    IntervalListFree(&list);
    return found ? GapCost(sector, best, fraction, partition) : kNoPlane;
}

float PartitionSelectEmptySpace(BuildSector* sector, PartitionDepth* depth, PartitionEvaluation* partition, void* data)
{
    const float defaults[2] = {kSideGapFraction, kInnerGapFraction};
    const float* fractions = data ? static_cast<const float*>(data) : defaults;
    // The inner search gets its own evaluation, so it cannot overwrite the side gap's result in
    // partition.
    PartitionEvaluation inner{};
    const float side = PartitionFindSideGap(sector, depth, partition, const_cast<float*>(&fractions[0]));
    const float innerCost = PartitionFindInnerGap(sector, depth, &inner, const_cast<float*>(&fractions[1]));
    // The side gap is the one to beat, so it stays on a tie.
    return PartitionKeepBetter(innerCost, inner, side, partition);
}

float PartitionSelectDefault(BuildSector* sector, PartitionDepth* depth, PartitionEvaluation* partition, void* data)
{
    std::int32_t candidates = data ? *static_cast<const std::int32_t*>(data) : kDefaultCandidateCount;
    if (sector->vertices.count == 0 || depth->depth > kDeepestSelection) {
        return kNoPlane;
    }
    // Comes before the limits test, so a sector that is already small enough is still cut when it
    // holds a wide enough gap.
    const float emptySpace = PartitionSelectEmptySpace(sector, depth, partition, nullptr);
    if (emptySpace != kNoPlane) {
        return emptySpace;
    }
    if (BuildSectorMeetsLimits(sector)) {
        return kNoPlane;
    }
    float best = kNoPlane;
    PartitionEvaluation candidate{};
    for (std::int32_t counter = 0; PartitionCandidatesPreferredBoxes(sector, depth, &candidate, nullptr, counter) != 0;
         ++counter) {
        // A preferred plane may cut avoid boxes at a price: with a preferred weight of 0.8 and cut
        // boxes weighing 3 in total, the cost is 0.2 * 3 = 0.6. Planes that cut none cost 0, and
        // the first of them stays.
        float weight = 1.0f - PartitionCandidatesPreferredWeight();
        if (WorldImportPartitionEvaluate(sector, &candidate)) {
            best = PartitionKeepBetter(PartitionCostAvoidBoxes(sector, depth, &candidate, &weight), candidate, best,
                                       partition);
        }
    }
    // A preferred plane ends the search here, however uneven its polygon counts are.
    if (best != kNoPlane) {
        return best;
    }
    const CandidateSearch median{&PartitionCandidatesMedian, &candidates, &PartitionCostBalance, nullptr, true};
    best = PartitionBestCandidate(sector, depth, partition, median);
    // Mid planes are the last resort, and they too respect the avoid boxes.
    return best != kNoPlane ? best : MidPlanes(sector, depth, partition, true);
}

// Without data the avoid boxes are respected; a nonzero integer lifts that.
float PartitionSelectFallback(BuildSector* sector, PartitionDepth* depth, PartitionEvaluation* partition, void* data)
{
    const bool ignoreAvoidBoxes = data && *static_cast<const std::int32_t*>(data) != 0;
    return MidPlanes(sector, depth, partition, !ignoreAvoidBoxes);
}

// Narrows in on even polygon counts by halving its step, and keeps the best plane met on the way
// rather than the last. It does not consult the avoid boxes.
float PartitionSelectBalanced(BuildSector* sector, PartitionDepth* depth, PartitionEvaluation* partition, void*)
{
    std::int32_t ignoreAvoidBoxes = 1;
    // Without vertices there are no counts to steer by, so a mid plane is taken.
    if (sector->vertices.count == 0) {
        return PartitionSelectFallback(sector, depth, partition, &ignoreAvoidBoxes);
    }
    const std::int32_t type = LongestAxis(sector->box);
    const float extent = BoxExtent(sector->box, type);
    float value = (AxisValue(sector->box.sup, type) + AxisValue(sector->box.inf, type)) * 0.5f;
    float bestScore = kNoPlane;
    PartitionEvaluation candidate{};
    for (std::int32_t step = 0; step < kBalancedSteps; ++step) {
        if (step > 0) {
            // With an extent of 16 the search starts at the middle and moves by 4, 2, 1 and so on.
            // The moves add up to less than half the extent, which keeps the plane inside the box.
            const float move = extent * std::ldexp(1.0f, -step) * 0.5f;
            // Moves towards the side with more polygons, by the band counts of the previous step,
            // while the score below uses the exact counts.
            value += candidate.bandRight >= candidate.bandLeft ? move : -move;
        }
        if (!WorldImportPartitionEvaluatePlane(sector, type, value, &candidate)) {
            break;
        }
        const float score = PartitionCostCountBalance(sector, depth, &candidate, nullptr);
        bestScore = PartitionKeepBetter(score, candidate, bestScore, partition);
    }
    // A score of 1 means that all the polygons ended up on one side at each step tried, so the
    // counts offer no useful plane.
    if (bestScore < 1.0f) {
        return bestScore;
    }
    return PartitionSelectFallback(sector, depth, partition, &ignoreAvoidBoxes);
}

}  // namespace ox
