#pragma once
// The whole sample content, written into a run folder: the map script, the level archive with its
// world and surface grid, the waypoint scripts with their next-hop tables, every model, texture and
// sound, and the fonts. Everything derives from one level layout, and the same layout gives the same
// bytes.

#include <string>

namespace content {

// wayforgePath is the built Wayforge program that makes the tables. False with a reason.
bool GenerateContent(const std::string& runFolder, const std::string& wayforgePath, std::string& error);

}  // namespace content
