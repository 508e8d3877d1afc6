#pragma once
// The plane selectors (PartitionSelector). The builder installs the default selector itself and
// falls back to the fallback selector; the rest are a library a caller may install. Every selector
// answers kNoPlane when it finds nothing, and the data of one that takes data points to its value.

#include <cstdint>

#include "engine/worldbuilder/partition.h"

namespace ox {

// The candidate count the builder gives the default selector.
constexpr std::int32_t kDefaultCandidateCount = 20;

// Data: an int32 candidate count (20 for null). Cuts away empty space first; then, while the sector
// breaks the limits, a preferred-box face, else the best-balanced median candidate, else the
// mid-plane of the longest axis, never cutting an avoid box.
float PartitionSelectDefault(BuildSector* sector, PartitionDepth* depth, PartitionEvaluation* partition, void* data);
// Data: an int32 flag; non-zero (as the builder passes it) ignores the avoid boxes. The mid-plane of
// the longest axis.
float PartitionSelectFallback(BuildSector* sector, PartitionDepth* depth, PartitionEvaluation* partition, void* data);
// Halves its way along the longest axis towards the position that balances the left and right
// counts; the fallback's plane when no position balances better than all on one side.
float PartitionSelectBalanced(BuildSector* sector, PartitionDepth* depth, PartitionEvaluation* partition, void* data);

// Data: a float fraction. A plane just outside the geometry where it leaves a gap to the sector box
// larger than the fraction of the extent; costs minus the gap.
float PartitionFindSideGap(BuildSector* sector, PartitionDepth* depth, PartitionEvaluation* partition, void* data);
// Data: a float fraction. A plane in a gap between the polygons' extents, as large as above.
float PartitionFindInnerGap(BuildSector* sector, PartitionDepth* depth, PartitionEvaluation* partition, void* data);
// Data: two floats, the side-gap and inner-gap fractions. The better of the two searches.
float PartitionSelectEmptySpace(BuildSector* sector, PartitionDepth* depth, PartitionEvaluation* partition, void* data);

// Preferred-box faces, costing the avoid-box cost with weight 1.
float PartitionSelectPreferred(BuildSector* sector, PartitionDepth* depth, PartitionEvaluation* partition, void* data);
// The same minus each face's box weight.
float PartitionSelectPreferredWeighted(BuildSector* sector, PartitionDepth* depth, PartitionEvaluation* partition,
                                       void* data);
// Data: an int32 N. Median candidates scored by the balance cost, down to depth 31.
float PartitionSelectMedian(BuildSector* sector, PartitionDepth* depth, PartitionEvaluation* partition, void* data);
// Data: an int32 threshold: no plane for a sector of no more materials. Empty space, then preferred
// boxes, else median candidates of position balance at most 0.9 scored by the material balance and
// then the coplanar area over the cross-section.
float PartitionSelectMaterialSplit(BuildSector* sector, PartitionDepth* depth, PartitionEvaluation* partition,
                                   void* data);
// Preferred boxes first; then the faces of the material regions (built once a build) scored as the
// material split scores its candidates, taken while the sector breaks the limits, where an
// empty-space plane is taken otherwise.
float PartitionSelectMaterialRegions(BuildSector* sector, PartitionDepth* depth, PartitionEvaluation* partition,
                                     void* data);
// Empty space (costing -2), preferred boxes, and while the sector breaks the limits the planes of
// axis-aligned polygons scored by minus their coplanar area over the box's cross-section there.
float PartitionSelectAxisPlanes(BuildSector* sector, PartitionDepth* depth, PartitionEvaluation* partition, void* data);
// Empty space (costing 1), preferred boxes, then bands of a tenth of the height from the bottom up,
// each giving planes at its vertices on y, z and x scored by the compound cost; the first band with
// a plane wins.
float PartitionSelectHeightBands(BuildSector* sector, PartitionDepth* depth, PartitionEvaluation* partition,
                                 void* data);
// Data: three floats, a size. Height bands above depth 6; deeper the axis planes, and height bands
// when those cost more than -0.1, unless the sector already fits the size (then no plane).
float PartitionSelectByDepth(BuildSector* sector, PartitionDepth* depth, PartitionEvaluation* partition, void* data);
// Data: an int32 number of divisions. Grid candidates and then the mid-planes, each costing its
// crossing polygons plus its count balance.
float PartitionSelectGrid(BuildSector* sector, PartitionDepth* depth, PartitionEvaluation* partition, void* data);

// The better (the first of equals) of two costs and their evaluations, into best.
float PartitionKeepBetter(float cost, const PartitionEvaluation& candidate, float bestCost, PartitionEvaluation* best);

}  // namespace ox
