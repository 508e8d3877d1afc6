#pragma once
// Material regions: for each material, boxes around the clusters of its polygons in a sector, found
// by splitting the box of its polygons along the largest empty gaps between their extents. The
// material-region selector builds them once a build and uses their faces as planes.

#include <cstdint>

#include "engine/worldbuilder/box_list.h"
#include "engine/worldbuilder/build_sector.h"

namespace ox {

// The box of the material's polygons inside the sector, clipped to the sector's box; false when the
// material has none.
bool MaterialRegionFit(const BuildSector* sector, std::int32_t materialIndex, BoundingBox* region);
// Splits the region along the largest gap (over 1/1024) between the extents of the material's
// polygons inside it, on any axis; false when there is none.
bool MaterialRegionSplit(const BuildSector* sector, std::int32_t materialIndex, const BoundingBox& region,
                         BoundingBox* lower, BoundingBox* upper);
// Appends the regions of every material of the sector to the list, each of weight 1; false when the
// list cannot grow.
bool MaterialRegionsBuild(const BuildSector* sector, BoxList* list);

// The regions the selector built for the current build, made on first use; null when they cannot be
// had.
BoxList* MaterialRegionsOfBuild(const BuildSector* sector);
void MaterialRegionsFree();

}  // namespace ox
