#pragma once
// Pictures of the level layout seen from above: ground, roads and building marks, for the HUD's radar
// and level map and the menus' selection map. A caller places the level square in the picture.

#include "content/builder/dds_writer.h"
#include "content/builder/level_layout.h"

#include <cstdint>

namespace content {

// Where the level square lies in a picture: the pixel column and row of the corner x = extent,
// z = extent (the picture's upper left of the square) and the square's side in pixels. Columns run
// towards x = 0, rows towards z = 0.
struct SMapPlacement {
    std::int32_t width = 0;
    std::int32_t height = 0;
    float left = 0.0f;
    float top = 0.0f;
    float side = 0.0f;
};

constexpr std::uint8_t kMapGround[4] = {58, 82, 44, 255};
constexpr std::uint8_t kMapRoad[4] = {170, 160, 130, 255};
constexpr std::uint8_t kMapBuilding[4] = {230, 60, 40, 255};
constexpr std::uint8_t kMapOutside[4] = {20, 24, 20, 255};
// The half side of a building's mark, in world units.
constexpr float kMapBuildingHalf = 36.0f;

SRgbaImage LayoutMapImage(const SLevelLayout& layout, const SMapPlacement& placement);

}  // namespace content
