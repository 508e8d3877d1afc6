#pragma once
// Drawing a level's world by distance: each sector with a record of the game's engine plug-in draws
// one of its terrain meshes, chosen by the squared horizontal distance from the camera to the centre
// of the sector's box (height does not count); sectors without a record draw the engine's way.

#include "base/vectors.h"

namespace ox {
struct World;
struct WorldSector;
}  // namespace ox

namespace gd {

// Squared distances beyond which a coarser mesh is drawn (about 447, 600 and 800 units).
constexpr float kSectorLodNear = 200000.0f;
constexpr float kSectorLodMiddle = 360000.0f;
constexpr float kSectorLodFar = 640000.0f;

// The mesh drawn at a squared distance: 0, 1, 3 or 4. Mesh 2 is kept with the others but never drawn.
int SectorLodMeshIndex(float squaredDistance);

// Draws the world through the current camera from the viewer's position, counting the triangles
// drawn into the world's drawnTriangles. Does nothing without a world or while the plug-in is not
// registered.
void RenderLevelWorld(ox::World* world, const Vec3* viewer);

// The sector render function of worlds of the plug-in; null when the drawing failed.
ox::WorldSector* RenderSectorLod(ox::WorldSector* sector);

}  // namespace gd
