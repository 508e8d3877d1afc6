#pragma once
// Loading a level's world from its archive, "<strTerrainMapPath>.zip": the surface grid's ".bin"
// entry and the world's ".bsp" entry, one engine stream whose world chunk carries the world with the
// game's plug-in data. A failure gives null after a "Warning: " line with its reason on the debugger
// output; nothing is left open or allocated.

#include <string>

namespace ox {
struct World;
}  // namespace ox

namespace gd {

class CSurfaceGrid;

// Fills the grid, then reads the world; null when either fails.
ox::World* LoadLevelWorld(const std::string& terrainMapPath, CSurfaceGrid& grid);
// The same for the world's level definition and surface grid; null when the world has no grid.
ox::World* LoadLevelWorld();

}  // namespace gd
