#pragma once
// The level's map script (scripts/Skarnholm.lua): "SetLevelProperties" fills the level definition
// with the values the level's files were built with, "GetAllowedPlayers" gives the player limit, and
// the table "LevelPlacements" lists what the level script creates: the Korvath, the buildings, the
// obstacles and the vehicle counts.

#include "content/builder/level_layout.h"

#include <cstdint>
#include <string>

namespace content {

constexpr const char* kMapPath = "/level_01/";
constexpr const char* kTerrainMapPath = "data/levels/level_01/skarnholm_valley_01";
constexpr int kAllowedPlayers = 16;
constexpr float kBoxHeadroom = 200.0f;  // the level box reaches this far above the highest ground
constexpr const char* kSkyBoxPath = "data/models/skybox/sky.oxs";
// The fog, which the sky meets at the horizon.
constexpr std::uint8_t kFogRed = 150;
constexpr std::uint8_t kFogGreen = 165;
constexpr std::uint8_t kFogBlue = 180;

std::string MapScriptText(const SLevelLayout& layout);

}  // namespace content
