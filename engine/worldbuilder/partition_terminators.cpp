/*
 * Tests that decide whether a sector may stay a leaf, answering 1 if so and 0 if not. They keep no
 * state: the answer comes from the sector, its depth and the caller's data, which must not be null
 * where it is read.
 */
#include "engine/worldbuilder/partition_terminators.h"

#include <algorithm>
#include <cmath>

namespace ox {

int PartitionTerminateNever(BuildSector*, PartitionDepth*, void*)
{
    return 0;
}

int PartitionTerminateVertexCount(BuildSector* sector, PartitionDepth*, void*)
{
    return sector->vertices.count <= kLimitsMostVertices ? 1 : 0;
}

int PartitionTerminateLimits(BuildSector* sector, PartitionDepth*, void*)
{
    return BuildSectorMeetsLimits(sector) ? 1 : 0;
}

int PartitionTerminateDepth(BuildSector*, PartitionDepth* depth, void* data)
{
    return depth->depth >= *static_cast<const std::int32_t*>(data) ? 1 : 0;
}

int PartitionTerminateSize(BuildSector* sector, PartitionDepth*, void* data)
{
    const float size = *static_cast<const float*>(data);
    for (const std::int32_t type : kPlaneTypes) {
        // An extent equal to the size passes here, whereas PartitionTerminateSmallerThan demands
        // strictly less.
        if (BoxExtent(sector->box, type) > size) {
            return 0;
        }
    }
    return 1;
}

int PartitionTerminateSmallerThan(BuildSector* sector, PartitionDepth*, void* data)
{
    const auto* size = static_cast<const Vector3*>(data);
    for (const std::int32_t type : kPlaneTypes) {
        if (!(BoxExtent(sector->box, type) < AxisValue(*size, type))) {
            return 0;
        }
    }
    return 1;
}

int PartitionTerminateHeightGraded(BuildSector* sector, PartitionDepth*, void* data)
{
    const auto* g = static_cast<const HeightGrading*>(data);
    const float range = g->d - g->c;
    const float height = range != 0.0f ? (g->d - g->c - (sector->box.inf.y - g->c)) / range : 0.0f;
    // With c 0, d 100 and lowest y 25, height is 0.75; a 8, b 0.1 and e 1 then give s = 8 * 0.25 =
    // 2. A y below c may make pow return NaN, and std::max then yields b because b comes first.
    const float s = g->a * std::max(g->b, std::pow(1.0f - height, g->e));
    return BoxExtent(sector->box, kPlaneX) < 2.0f * s && BoxExtent(sector->box, kPlaneZ) < 2.0f * s &&
                   BoxExtent(sector->box, kPlaneY) < s
               ? 1
               : 0;
}

}  // namespace ox
