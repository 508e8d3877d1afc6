/*
 * Holds the world neighbour the views query, and passes reading, probing and installing on to it.
 */
#include "presentation/cameras/camera_neighbours.h"

namespace gd {

namespace {

CNeighbour<CCameraWorld> g_world;

}  // namespace

CCameraWorld& GetCameraWorld()
{
    return g_world.Get();
}

CCameraWorld* GetInstalledCameraWorld()
{
    return g_world.Installed();
}

void SetCameraWorld(CCameraWorld* world)
{
    g_world = world;
}

}  // namespace gd
