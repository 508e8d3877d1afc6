#pragma once
// The candidate generators of the partition strategies (PartitionCandidates): each call fills the
// next plane of a sector into the partition's type and value. Their iteration state is kept per
// process, so one search runs at a time; the data of a generator that takes one points to its value.

#include <cstdint>

#include "engine/worldbuilder/partition.h"

namespace ox {

// The band of heights (y) whose vertices give planes on an axis.
struct HeightBand {
    float lowest;   // included
    float highest;  // excluded
    std::int32_t type;
};

// Both faces on each axis of each preferred box that meets the sector, where the face lies inside
// the sector beyond the band a plane there would have and the box is not flat on that axis.
int PartitionCandidatesPreferredBoxes(BuildSector* sector, PartitionDepth* depth, PartitionEvaluation* partition,
                                      void* data, std::int32_t counter);
// The weight of the box whose face the preferred-box generator gave last.
float PartitionCandidatesPreferredWeight();
// Data: a HeightBand. The coordinate on the band's axis of each vertex whose height lies in it.
int PartitionCandidatesHeights(BuildSector* sector, PartitionDepth* depth, PartitionEvaluation* partition, void* data,
                               std::int32_t counter);
// For each axis, each distinct plane of a polygon whose first three corners agree on that coordinate
// within 0.0001.
int PartitionCandidatesAxisPolygons(BuildSector* sector, PartitionDepth* depth, PartitionEvaluation* partition,
                                    void* data, std::int32_t counter);
// Data: an int32 number of divisions. For each axis, from the smallest coordinate in steps of extent
// over divisions while inside the box; axes with steps of at most 0.00001 give none.
int PartitionCandidatesGrid(BuildSector* sector, PartitionDepth* depth, PartitionEvaluation* partition, void* data,
                            std::int32_t counter);
// Data: an int32 N (20 for null). For x, y and z, the vertex coordinates between the 40 % and 60 %
// positions of the sorted vertices, about N distinct ones an axis.
int PartitionCandidatesMedian(BuildSector* sector, PartitionDepth* depth, PartitionEvaluation* partition, void* data,
                              std::int32_t counter);
// The middle of x, then y, then z.
int PartitionCandidatesMidPlanes(BuildSector* sector, PartitionDepth* depth, PartitionEvaluation* partition, void* data,
                                 std::int32_t counter);
// Both faces on each axis of the box of each material's polygons.
int PartitionCandidatesMaterialBoxes(BuildSector* sector, PartitionDepth* depth, PartitionEvaluation* partition,
                                     void* data, std::int32_t counter);

// Frees the iteration state of every generator.
void PartitionCandidatesReset();

// How a search scores the candidates of one generator.
struct CandidateSearch {
    PartitionCandidates generator;
    void* generatorData;
    PartitionCost cost;
    void* costData;
    bool respectAvoidBoxes;  // candidates cutting an avoid box are passed over
};

// The lowest-cost candidate (the first of equals) evaluated into best, or kNoPlane.
float PartitionBestCandidate(BuildSector* sector, PartitionDepth* depth, PartitionEvaluation* best,
                             const CandidateSearch& search);

}  // namespace ox
