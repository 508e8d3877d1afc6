/*
 * Steers the engine's world builder with two callbacks: FitsSectorSize tells it when a sector may
 * stay whole, and SplitAtMiddle gives the plane to cut it at. BuildGridWorld installs them,
 * builds, and restores the defaults, since the callbacks are set for the builder as a whole and
 * not per import.
 */
#include "world/grid_partition.h"

#include "engine/worldbuilder/partition.h"
#include "engine/worldbuilder/world_builder.h"

#include <cmath>

namespace gd {

namespace {

// Sector extents are compared with the sector size with this much room for rounding.
constexpr float kSizeTolerance = 1.0e-3f;

float Width(const ox::BoundingBox& box)
{
    return box.sup.x - box.inf.x;
}

float Depth(const ox::BoundingBox& box)
{
    return box.sup.z - box.inf.z;
}

float SplitAtMiddle(ox::BuildSector* sector, ox::PartitionDepth*, ox::PartitionEvaluation* partition, void*)
{
    const ox::BoundingBox& box = sector->box;
    // From a square box the cuts alternate: with a sector size of 4, a box of 8 x 8 is cut along x
    // to 4 x 8, then along z to 4 x 4.
    const bool alongX = std::fabs(Depth(box) - Width(box)) <= Width(box) * kSizeTolerance;
    const std::int32_t type = alongX ? ox::kPlaneX : ox::kPlaneZ;
    const float middle = alongX ? (box.inf.x + box.sup.x) * 0.5f : (box.inf.z + box.sup.z) * 0.5f;
    return ox::WorldImportPartitionEvaluatePlane(sector, type, middle, partition) ? 0.0f : ox::kNoPlane;
}

int FitsSectorSize(ox::BuildSector* sector, ox::PartitionDepth*, void* data)
{
    const float most = *static_cast<const float*>(data) * (1.0f + kSizeTolerance);
    return Width(sector->box) <= most && Depth(sector->box) <= most ? 1 : 0;
}

}  // namespace

ox::World* BuildGridWorld(ox::WorldImport* import, ox::WorldImportParameters* parameters, float sectorSize)
{
    ox::WorldImportSetPartitionCallbacks(&SplitAtMiddle, &FitsSectorSize);
    // FitsSectorSize reads the size through this pointer during the build, so sectorSize must stay
    // alive until WorldImportCreateWorld returns.
    ox::WorldImportSetPartitionData(nullptr, &sectorSize);
    ox::World* world = ox::WorldImportCreateWorld(import, parameters);
    ox::WorldImportPartitionCleanup();
    ox::WorldImportSetPartitionMode(0, nullptr);
    return world;
}

}  // namespace gd
