#pragma once
// The terminators (PartitionTerminator): non-zero lets a sector stay a leaf. The data of one that
// takes data points to its value.

#include "engine/worldbuilder/partition.h"

namespace ox {

// The parameters of the height-graded terminator: s = a × max(b, (1 - (d - lowest y) / (d - c))^e).
struct HeightGrading {
    float a;
    float b;
    float c;
    float d;
    float e;
};

// Never: the builder's default.
int PartitionTerminateNever(BuildSector* sector, PartitionDepth* depth, void* data);
// At most 65,536 vertices.
int PartitionTerminateVertexCount(BuildSector* sector, PartitionDepth* depth, void* data);
// The sector meets the builder's limits.
int PartitionTerminateLimits(BuildSector* sector, PartitionDepth* depth, void* data);
// Data: an int32 depth, reached or passed.
int PartitionTerminateDepth(BuildSector* sector, PartitionDepth* depth, void* data);
// Data: a float: no extent exceeds it.
int PartitionTerminateSize(BuildSector* sector, PartitionDepth* depth, void* data);
// Data: three floats: every extent below its component.
int PartitionTerminateSmallerThan(BuildSector* sector, PartitionDepth* depth, void* data);
// Data: a HeightGrading: the x and z extents below 2s and the y extent below s.
int PartitionTerminateHeightGraded(BuildSector* sector, PartitionDepth* depth, void* data);

}  // namespace ox
