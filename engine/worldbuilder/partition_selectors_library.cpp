// The selectors nothing installs by itself: each is a small combination of the candidate
// generators, the empty-space searches and the cost functions.

#include <algorithm>
#include <cmath>

#include "engine/worldbuilder/material_regions.h"
#include "engine/worldbuilder/partition_candidates.h"
#include "engine/worldbuilder/partition_costs.h"
#include "engine/worldbuilder/partition_selectors.h"
#include "engine/worldbuilder/world_import_parameters.h"

namespace ox {

namespace {

// The comparison with this is strict, so a plane at exactly 0.9 still gets a score.
constexpr float kMostPositionBalance = 0.9f;
constexpr std::int32_t kDeepestMedian = 31;
constexpr std::int32_t kHeightBands = 10;
// Depths 0 to 5 go straight to the height bands; from depth 6 on the axis planes are tried first.
constexpr std::int32_t kShallowDepth = 6;
constexpr float kAxisPlanesGood = -0.1f;

// Preferred-box faces, each costing the avoid-box cost with weight 1, less the box weight when
// asked.
float PreferredFaces(BuildSector* sector, PartitionDepth* depth, PartitionEvaluation* partition, bool lessWeight)
{
    // kNoPlane doubles as the starting cost, so a search that scores no face returns it unchanged
    // and the caller needs no separate flag.
    float best = kNoPlane;
    PartitionEvaluation candidate{};
    for (std::int32_t counter = 0; PartitionCandidatesPreferredBoxes(sector, depth, &candidate, nullptr, counter) != 0;
         ++counter) {
        // The call names no candidate, so the weight has to be read while this face is still the
        // one the generator gave last.
        const float boxWeight = PartitionCandidatesPreferredWeight();
        float weight = 1.0f;
        // A failed evaluation ends the whole search instead of skipping one face; the best face
        // found before it still stands in partition.
        if (!WorldImportPartitionEvaluate(sector, &candidate)) {
            break;
        }
        const float avoid = PartitionCostAvoidBoxes(sector, depth, &candidate, &weight);
        // Lower costs win, so the weight is subtracted: an avoid cost of 0.5 with a box weight of
        // 2 gives -1.5 and beats a face with no avoid cost and a weight of 1, which gives -1.
        best = PartitionKeepBetter(lessWeight ? avoid - boxWeight : avoid, candidate, best, partition);
    }
    return best;
}

// Planes of balanced position scored by the material balance, then by coplanar area over the box's
// cross-section: materials first, so that sectors keep to few materials.
float MaterialScore(BuildSector* sector, PartitionDepth* depth, PartitionEvaluation* partition, void*)
{
    if (PartitionCostPositionBalance(sector, depth, partition, nullptr) > kMostPositionBalance) {
        return kNoPlane;
    }
    // The product of the two extents across the plane: for a box of 10 by 4 by 5 cut on x it is 1
    // * 4 * 5 = 20. The floor of 1e-6 keeps a flat box from causing a division by zero below.
    float section = 1.0f;
    for (const std::int32_t type : kPlaneTypes) {
        section *= type != partition->type ? std::max(BoxExtent(sector->box, type), 1e-6f) : 1.0f;
    }
    const float coplanar = PartitionCostCoplanarArea(sector, depth, partition, nullptr) / section;
    // The coplanar share lies within [-1, 0]: it orders planes of equal material balance only.
    return PartitionCostMaterialBalance(sector, depth, partition, nullptr) * 2.0f + coplanar;
}

// Gives the negative share of the cross-section that coplanar polygons fill, so larger walls cost
// less: an area of 5 in a section of 20 gives -0.25, which is low enough to pass kAxisPlanesGood.
float AxisPlaneScore(BuildSector* sector, PartitionDepth* depth, PartitionEvaluation* partition, void*)
{
    if (PartitionCostPositionBalance(sector, depth, partition, nullptr) > kMostPositionBalance) {
        return kNoPlane;
    }
    float section = 1.0f;
    for (const std::int32_t type : kPlaneTypes) {
        section *= type != partition->type ? std::max(BoxExtent(sector->box, type), 1e-6f) : 1.0f;
    }
    return PartitionCostCoplanarArea(sector, depth, partition, nullptr) / section;
}

// The faces of the boxes of a list, as the preferred-box generator gives them, scored by a cost.
float BestBoxFace(BuildSector* sector, PartitionDepth* depth, PartitionEvaluation* partition, BoxList* boxes,
                  PartitionCost cost)
{
    // The preferred-box generator takes its boxes from the shared table, not from an argument, so
    // the list is swapped in for the length of the search. The caller's own list must be put back
    // before returning, or later preferred-box searches would run over these boxes instead.
    PartitionTable& table = WorldImportPartitionTable();
    BoxList* preferred = table.preferredBoxes;
    table.preferredBoxes = boxes;
    const CandidateSearch search{&PartitionCandidatesPreferredBoxes, nullptr, cost, nullptr, true};
    const float best = PartitionBestCandidate(sector, depth, partition, search);
    table.preferredBoxes = preferred;
    return best;
}

}  // namespace

float PartitionSelectPreferred(BuildSector* sector, PartitionDepth* depth, PartitionEvaluation* partition, void*)
{
    return PreferredFaces(sector, depth, partition, false);
}

float PartitionSelectPreferredWeighted(BuildSector* sector, PartitionDepth* depth, PartitionEvaluation* partition,
                                       void*)
{
    return PreferredFaces(sector, depth, partition, true);
}

float PartitionSelectMedian(BuildSector* sector, PartitionDepth* depth, PartitionEvaluation* partition, void* data)
{
    // Depth 31 is still searched; from 32 on the answer is no plane, which bounds how deep this
    // selector alone can take the tree.
    if (depth->depth > kDeepestMedian) {
        return kNoPlane;
    }
    const CandidateSearch search{&PartitionCandidatesMedian, data, &PartitionCostBalance, nullptr, false};
    return PartitionBestCandidate(sector, depth, partition, search);
}

float PartitionSelectMaterialSplit(BuildSector* sector, PartitionDepth* depth, PartitionEvaluation* partition,
                                   void* data)
{
    // With null data the threshold is 1, so a sector of a single material gets no plane.
    const std::int32_t threshold = data ? *static_cast<const std::int32_t*>(data) : 1;
    PartitionEvaluation present{};
    // The plane at the low x face is evaluated only for its count of materials, into a local so
    // that partition stays untouched. The order of the tests matters: an empty sector is never
    // evaluated, and the count is read only after the evaluation succeeded.
    if (sector->vertices.count == 0 ||
        !WorldImportPartitionEvaluatePlane(sector, kPlaneX, sector->box.inf.x, &present) ||
        present.materialsPresent <= threshold) {
        return kNoPlane;
    }
    // The three stages are ranked, not compared: a later one runs only when the earlier ones gave
    // kNoPlane, so an empty-space plane is taken even if a median candidate would have cost less.
    float cost = PartitionSelectEmptySpace(sector, depth, partition, nullptr);
    if (cost == kNoPlane) {
        cost = PartitionSelectPreferred(sector, depth, partition, nullptr);
    }
    if (cost == kNoPlane) {
        const CandidateSearch search{&PartitionCandidatesMedian, nullptr, &MaterialScore, nullptr, true};
        cost = PartitionBestCandidate(sector, depth, partition, search);
    }
    return cost;
}

float PartitionSelectMaterialRegions(BuildSector* sector, PartitionDepth* depth, PartitionEvaluation* partition, void*)
{
    const float preferred = PartitionSelectPreferred(sector, depth, partition, nullptr);
    if (preferred != kNoPlane) {
        return preferred;
    }
    // Asked for only when no preferred face was found. A null list ends the selection here, before
    // the empty-space search as well.
    BoxList* regions = MaterialRegionsOfBuild(sector);
    if (!regions) {
        return kNoPlane;
    }
    // A sector within the limits needs no cut for its size, so only empty space may still be split
    // off.
    if (BuildSectorMeetsLimits(sector)) {
        return PartitionSelectEmptySpace(sector, depth, partition, nullptr);
    }
    return BestBoxFace(sector, depth, partition, regions, &MaterialScore);
}

float PartitionSelectAxisPlanes(BuildSector* sector, PartitionDepth* depth, PartitionEvaluation* partition, void*)
{
    // The side gap must exceed half the extent and the inner gap 0.16 of it: along an extent of
    // 100, more than 50 and 16. The searches may only read these values, since writing through the
    // cast to a const array would be undefined.
    const float fractions[2] = {0.5f, 0.16f};
    if (PartitionSelectEmptySpace(sector, depth, partition, const_cast<float*>(fractions)) != kNoPlane) {
        // Only the cost is replaced; partition keeps the plane that was found. The value lies
        // below kAxisPlanesGood, so PartitionSelectByDepth accepts such a plane at once.
        return -2.0f;
    }
    const float preferred = PartitionSelectPreferred(sector, depth, partition, nullptr);
    // One return serves two cases: a preferred face with its cost, or kNoPlane for a sector that
    // already meets the limits and needs no polygon plane.
    if (preferred != kNoPlane || BuildSectorMeetsLimits(sector)) {
        return preferred;
    }
    // A plane shared by several polygons scores the same each time it comes: the first is kept.
    const CandidateSearch search{&PartitionCandidatesAxisPolygons, nullptr, &AxisPlaneScore, nullptr, true};
    return PartitionBestCandidate(sector, depth, partition, search);
}

float PartitionSelectHeightBands(BuildSector* sector, PartitionDepth* depth, PartitionEvaluation* partition, void*)
{
    const float fractions[2] = {0.125f, 0.125f};
    if (PartitionSelectEmptySpace(sector, depth, partition, const_cast<float*>(fractions)) != kNoPlane) {
        return 1.0f;
    }
    const float preferred = PartitionSelectPreferred(sector, depth, partition, nullptr);
    if (preferred != kNoPlane) {
        return preferred;
    }
    const float x = BoxExtent(sector->box, kPlaneX);
    const float y = BoxExtent(sector->box, kPlaneY);
    const float z = BoxExtent(sector->box, kPlaneZ);
    // Axes no longer than a tenth of the diagonal are not cut. A box of 100 by 5 by 100 has a
    // diagonal of about 141.5, so its y axis is left out while x and z are kept. A box shrunk to a
    // point loses all three axes and gets kNoPlane.
    const float tenthOfDiagonal = std::sqrt(x * x + y * y + z * z) / 10.0f;
    const float step = y / kHeightBands;
    // The bands are tried in order and the first that gives a plane ends the search, so costs are
    // compared within a band but never between bands. With a height of 100, band 3 covers 30 to 40
    // above the bottom.
    for (std::int32_t band = 0; band < kHeightBands; ++band) {
        float best = kNoPlane;
        for (const std::int32_t type : {kPlaneY, kPlaneZ, kPlaneX}) {
            if (BoxExtent(sector->box, type) <= tenthOfDiagonal) {
                continue;
            }
            HeightBand heights{sector->box.inf.y + step * band, sector->box.inf.y + step * (band + 1), type};
            // The top band is left open upwards, so that rounding in the multiplied step cannot
            // shut out the highest vertices.
            if (band == kHeightBands - 1) {
                heights.highest = kNoPlane;
            }
            // Each axis searches into its own evaluation, because partition already holds the best
            // plane of the axes before it.
            PartitionEvaluation candidate{};
            const CandidateSearch search{&PartitionCandidatesHeights, &heights, &PartitionCostCompound, nullptr, true};
            best = PartitionKeepBetter(PartitionBestCandidate(sector, depth, &candidate, search), candidate, best,
                                       partition);
        }
        if (best != kNoPlane) {
            return best;
        }
    }
    return kNoPlane;
}

float PartitionSelectByDepth(BuildSector* sector, PartitionDepth* depth, PartitionEvaluation* partition, void* data)
{
    if (depth->depth < kShallowDepth) {
        return PartitionSelectHeightBands(sector, depth, partition, nullptr);
    }
    const float axisPlanes = PartitionSelectAxisPlanes(sector, depth, partition, nullptr);
    // kNoPlane fails this test too, so finding no axis plane leads on to the size test and the
    // height bands.
    if (axisPlanes <= kAxisPlanesGood) {
        return axisPlanes;
    }
    const auto* size = static_cast<const Vector3*>(data);
    // Tested after the axis planes, so a good axis plane still cuts a sector that fits the size.
    // When kNoPlane is returned here, partition may still hold the rejected axis plane, so callers
    // must go by the cost.
    if (size && BoxExtent(sector->box, kPlaneX) <= size->x && BoxExtent(sector->box, kPlaneY) <= size->y &&
        BoxExtent(sector->box, kPlaneZ) <= size->z) {
        return kNoPlane;
    }
    return PartitionSelectHeightBands(sector, depth, partition, nullptr);
}

float PartitionSelectGrid(BuildSector* sector, PartitionDepth* depth, PartitionEvaluation* partition, void* data)
{
    // The lambda captures nothing, which lets it convert to the plain function pointer that a
    // search takes as its cost.
    const auto score = [](BuildSector* s, PartitionDepth* d, PartitionEvaluation* p, void*) {
        return PartitionCostCrossing(s, d, p, nullptr) + PartitionCostCountBalance(s, d, p, nullptr);
    };
    const CandidateSearch grid{&PartitionCandidatesGrid, data, score, nullptr, true};
    // The second search needs an evaluation of its own, or it would overwrite the grid's winner in
    // partition before the two costs are compared.
    PartitionEvaluation mid{};
    const float gridCost = PartitionBestCandidate(sector, depth, partition, grid);
    const CandidateSearch midPlanes{&PartitionCandidatesMidPlanes, nullptr, score, nullptr, true};
    return PartitionKeepBetter(PartitionBestCandidate(sector, depth, &mid, midPlanes), mid, gridCost, partition);
}

}  // namespace ox
