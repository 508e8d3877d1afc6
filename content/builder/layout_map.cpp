/*
 * Draws the level from above by asking, for each pixel, which ground its centre falls on.
 * LayoutMapImage turns pixels into world positions and picks one colour; buildings and roads are
 * looked up in the layout.
 */
#include "content/builder/layout_map.h"

#include <cmath>

namespace content {

namespace {

bool InBuildingMark(const SLevelLayout& layout, float x, float z)
{
    for (const SPlacement& building : layout.buildings) {
        // A mark is a square along the axes, whatever the building's heading.
        if (std::fabs(building.position.x - x) <= kMapBuildingHalf &&
            std::fabs(building.position.z - z) <= kMapBuildingHalf) {
            return true;
        }
    }
    return false;
}

}  // namespace

SRgbaImage LayoutMapImage(const SLevelLayout& layout, const SMapPlacement& placement)
{
    SRgbaImage image;
    image.width = placement.width;
    image.height = placement.height;
    image.pixels.reserve(static_cast<std::size_t>(placement.width) * placement.height * 4);
    const float unitsPerPixel = layout.extent / placement.side;
    for (std::int32_t row = 0; row < placement.height; ++row) {
        for (std::int32_t column = 0; column < placement.width; ++column) {
            // The pixel's centre, from the square's corner at x = z = extent.
            const float x = layout.extent - (static_cast<float>(column) + 0.5f - placement.left) * unitsPerPixel;
            // On the radar, where a pixel covers 12 units of 3072, row 0 gives 3072 - 6 = 3066.
            const float z = layout.extent - (static_cast<float>(row) + 0.5f - placement.top) * unitsPerPixel;
            const std::uint8_t* colour = kMapGround;
            // The first match wins, so the outside hides everything and a building's mark covers
            // the road beneath it.
            if (x < 0.0f || z < 0.0f || x > layout.extent || z > layout.extent) {
                colour = kMapOutside;
            } else if (InBuildingMark(layout, x, z)) {
                colour = kMapBuilding;
            } else if (DistanceToRoads(layout, x, z) <= layout.roadHalfWidth) {
                colour = kMapRoad;
            }
            image.pixels.insert(image.pixels.end(), colour, colour + 4);
        }
    }
    return image;
}

}  // namespace content
