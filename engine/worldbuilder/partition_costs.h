#pragma once
// The cost functions of the partition strategies: each takes a sector and a plane evaluated in it
// (and its depth record and data, as PartitionCost) and answers a cost, lower being better and
// kNoPlane ruling the plane out. The data of a cost that takes one points to its value.

#include "engine/worldbuilder/partition.h"

namespace ox {

// Polygons crossing the plane.
float PartitionCostCrossing(BuildSector* sector, PartitionDepth* depth, PartitionEvaluation* partition, void* data);
// (larger / (smaller + larger) - 0.5) * 2 of the distances from the plane to the two box faces: 0 in
// the middle, 1 at a face.
float PartitionCostPositionBalance(BuildSector* sector, PartitionDepth* depth, PartitionEvaluation* partition,
                                   void* data);
// The same of the left and right polygon counts; 1 when the sector has no polygons.
float PartitionCostCountBalance(BuildSector* sector, PartitionDepth* depth, PartitionEvaluation* partition, void* data);
// The box diagonal over the extent on the plane's axis.
float PartitionCostDiagonalRatio(BuildSector* sector, PartitionDepth* depth, PartitionEvaluation* partition,
                                 void* data);
// Minus the extent on the plane's axis.
float PartitionCostExtent(BuildSector* sector, PartitionDepth* depth, PartitionEvaluation* partition, void* data);
// Minus the area of the polygons whose first three corners lie within 0.0001 of the plane.
float PartitionCostCoplanarArea(BuildSector* sector, PartitionDepth* depth, PartitionEvaluation* partition, void* data);
// Data: a float divisor. kNoPlane when the position balance exceeds 0.9, else the coplanar-area cost
// over the divisor.
float PartitionCostCoplanarRatio(BuildSector* sector, PartitionDepth* depth, PartitionEvaluation* partition,
                                 void* data);
// kNoPlane when the position balance exceeds 0.75 or the diagonal exceeds ten times the extent on the
// axis; else the crossing share, twice the coplanar area over the box's cross-section there (a
// gain), and the extent on the axis over the diagonal (a gain, so that long axes are cut first).
float PartitionCostCompound(BuildSector* sector, PartitionDepth* depth, PartitionEvaluation* partition, void* data);
// Materials on both sides.
float PartitionCostSharedMaterials(BuildSector* sector, PartitionDepth* depth, PartitionEvaluation* partition,
                                   void* data);
// |materials left - materials right|.
float PartitionCostMaterialDifference(BuildSector* sector, PartitionDepth* depth, PartitionEvaluation* partition,
                                      void* data);
// |(p - l) - (p - r)| - ((p - l) + (p - r)) with p the materials present, l left and r right.
float PartitionCostMaterialBalance(BuildSector* sector, PartitionDepth* depth, PartitionEvaluation* partition,
                                   void* data);
// Data: a float weight or null. Boxes containing the whole sector are ignored; a plane cuts a box
// when its value lies strictly inside the box on its axis and the box overlaps the sector on the
// other two. Without a weight any cut costs kNoPlane and none 0; with one, the sum of weight × box
// weight over the boxes cut.
float PartitionCostAvoidBoxes(BuildSector* sector, PartitionDepth* depth, PartitionEvaluation* partition, void* data);
// The default selector's score of crossings, materials, sector counts and overhangs on each side.
float PartitionCostBalance(BuildSector* sector, PartitionDepth* depth, PartitionEvaluation* partition, void* data);

// True when the plane cuts one of the avoid boxes of the partition table.
bool PartitionCutsAvoidBox(BuildSector* sector, std::int32_t type, float value);

}  // namespace ox
