#pragma once
// The HUD's pictures: the panel, bars, needles, radar mask, crosshair, prompt icons and map symbols,
// and the level's radar map, in-game map and objective image drawn from its layout.

#include "content/builder/dds_writer.h"
#include "content/builder/level_layout.h"

#include <string>
#include <vector>

namespace content {

struct SHudImage {
    std::string path;  // under the run folder
    SRgbaImage image;
};

// The names the map script gives the level's pictures.
constexpr const char* kRadarMapName = "skarnholm_radar.png";
constexpr const char* kInGameMapName = "skarnholm_map.png";
constexpr const char* kObjectiveImageName = "objective_tanker.png";

std::vector<SHudImage> HudImages(const SLevelLayout& layout);

}  // namespace content
