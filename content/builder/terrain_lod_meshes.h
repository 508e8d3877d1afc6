#pragma once
// The game's level-of-detail terrain for the level's world: every sector gets the record of the game's
// engine plug-in with its five meshes of the sector's ground, mesh i taking every 2^i-th grid point
// of the layout (at least one quad per side), so that the world draws each sector by its distance.
// Mesh 0 is the sector's own triangles; all carry the world's materials, normals and texture
// coordinates, so near ground looks as the world's own sectors would.

#include "content/builder/level_layout.h"

namespace ox {
struct World;
}

namespace content {

// False when a mesh or record cannot be made. The engine must run with the game's plug-in registered.
bool GiveSectorsLodMeshes(ox::World* world, const SLevelLayout& layout);

}  // namespace content
