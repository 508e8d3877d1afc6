/*
 * Bounds each material's polygons with a box and keeps cutting that box along empty gaps until no
 * cut is found. The fit gives a material's first region; the build then splits list entries in
 * place and appends the upper halves for a later turn. The finished list is cached with the serial
 * of its build, so later calls in that build get the same list and a new serial replaces it.
 */
#include "engine/worldbuilder/material_regions.h"

#include <algorithm>

#include "engine/worldbuilder/interval_list.h"
#include "engine/worldbuilder/world_builder_ids.h"
#include "engine/worldbuilder/world_import_progress.h"

namespace ox {

namespace {

constexpr float kSmallestRegionGap = 1.0f / 1024.0f;

struct BuildRegions {
    BoxList* list;
    std::uint32_t serial;  // of the build that made them
};

BuildRegions regions{};

bool Inside(const BoundingBox& box, const Vector3& p)
{
    return BoundingBoxContainsPoint(&box, &p);
}

// The material's polygons with a corner inside the region.
auto InRegion(const BuildSector* sector, std::int32_t materialIndex, const BoundingBox& region)
{
    // The filter holds the region by reference, so the region must stay in place while the filter
    // is in use.
    return [sector, materialIndex, &region](const PolygonEntry* corners, std::int32_t count, const PolygonEntry& end) {
        if (end.materialIndex != materialIndex) {
            return false;
        }
        for (std::int32_t i = 0; i < count; ++i) {
            if (Inside(region, sector->vertices.items[corners[i].vertex].position)) {
                return true;
            }
        }
        return false;
    };
}

}  // namespace

bool MaterialRegionFit(const BuildSector* sector, std::int32_t materialIndex, BoundingBox* region)
{
    bool found = false;
    BuildSectorForAllPolygons(sector, [&](const PolygonEntry* corners, std::int32_t count, const PolygonEntry& end) {
        if (end.materialIndex != materialIndex) {
            return;
        }
        for (std::int32_t i = 0; i < count; ++i) {
            const Vector3& p = sector->vertices.items[corners[i].vertex].position;
            if (!found) {
                BoundingBoxInitialize(region, &p);
                found = true;
            } else {
                BoundingBoxAddPoint(region, &p);
            }
        }
    });
    if (!found) {
        return false;
    }
    // Polygons may reach past the sector: one spanning -2 to 5 on an axis where the sector runs
    // from 0 to 10 gives 0 to 5.
    for (const std::int32_t type : kPlaneTypes) {
        AxisValue(region->sup, type) = std::min(AxisValue(region->sup, type), AxisValue(sector->box.sup, type));
        AxisValue(region->inf, type) = std::max(AxisValue(region->inf, type), AxisValue(sector->box.inf, type));
    }
    return true;
}

// Each counted polygon has a corner in the region and lies wholly on one side of a gap, so each
// half holds fewer of them and repeated splitting ends. The outputs must not be the region itself,
// which is read again after they are written.
bool MaterialRegionSplit(const BuildSector* sector, std::int32_t materialIndex, const BoundingBox& region,
                         BoundingBox* lower, BoundingBox* upper)
{
    IntervalList list;
    float bestGap = kSmallestRegionGap;
    bool found = false;
    for (const std::int32_t type : kPlaneTypes) {
        list.intervals.count = 0;
        if (!IntervalListOfPolygons(sector, type, &list, InRegion(sector, materialIndex, region))) {
            break;
        }
        for (std::int32_t i = 1; i < list.intervals.count; ++i) {
            const float below = list.intervals.items[i - 1].high;
            const float above = list.intervals.items[i].low;
            if (above - below > bestGap) {
                // Extents 0-2, 3-4 and 8-9 first give a gap of 1, then one of 4, leaving lower to
                // end at 4 and upper to start at 8.
                bestGap = above - below;
                *lower = region;
                *upper = region;
                AxisValue(lower->sup, type) = below;
                AxisValue(upper->inf, type) = above;
                found = true;
            }
        }
    }
    IntervalListFree(&list);
    return found;
}

bool MaterialRegionsBuild(const BuildSector* sector, BoxList* list)
{
    for (std::int32_t material = 0; material < sector->materialCount; ++material) {
        BoundingBox first{};
        if (!MaterialRegionFit(sector, material, &first)) {
            continue;
        }
        // The regions still to be split are kept at the list's end, from index pending on.
        const std::int32_t pending = list->count;
        if (!BoxListAdd(list, 1)) {
            return false;
        }
        list->boxes[pending] = WeightedBox{first, 1.0f};
        // The index moves on only when a region cannot be split, so a lower half put back in its
        // place is tried again first.
        for (std::int32_t at = pending; at < list->count;) {
            BoundingBox lower{};
            BoundingBox upper{};
            if (!MaterialRegionSplit(sector, material, list->boxes[at].box, &lower, &upper)) {
                ++at;
                continue;
            }
            if (!BoxListAdd(list, 1)) {
                return false;
            }
            list->boxes[at].box = lower;
            list->boxes[list->count - 1] = WeightedBox{upper, 1.0f};
        }
    }
    return true;
}

BoxList* MaterialRegionsOfBuild(const BuildSector* sector)
{
    const std::uint32_t serial = WorldImportState().serial;
    // The sector is not compared: within a build, a later call gets the regions of the sector that
    // first made them.
    if (regions.list && regions.serial == serial) {
        return regions.list;
    }
    // The cache is emptied first, so after a failure below the next call builds again.
    MaterialRegionsFree();
    BoxList* list = BoxListCreate();
    if (!list || !MaterialRegionsBuild(sector, list)) {
        if (list) {
            BoxListDestroy(list);
        }
        return nullptr;
    }
    regions = BuildRegions{list, serial};
    return list;
}

void MaterialRegionsFree()
{
    if (regions.list) {
        BoxListDestroy(regions.list);
    }
    regions = BuildRegions{};
}

}  // namespace ox
