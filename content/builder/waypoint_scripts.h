#pragma once
// The level's waypoint scripts, one graph kind per file: "world:AddWaypoint<Kind>(id, x, y, z, w)"
// lines with literal numbers, then the "world:AddEdge<Kind>(id, type, from, to)" lines, so that both
// the game's Lua and Wayforge's line reader (which judges the tenth character and stops at a line
// starting with "e") see the same graph. The eighth script, "LoadWaypoints.lua", declares nothing.

#include "content/builder/level_layout.h"

#include <string>

namespace content {

constexpr const char* kAllGraphsScriptName = "LoadWaypoints.lua";

std::string WaypointScriptText(const SGraph& graph);
std::string AllGraphsScriptText();

}  // namespace content
