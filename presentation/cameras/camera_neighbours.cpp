#include "presentation/cameras/camera_neighbours.h"

namespace gd {

namespace {

CCameraWorld* g_pWorld = nullptr;

}  // namespace

CCameraWorld& GetCameraWorld()
{
    static CCameraWorld none;
    return g_pWorld ? *g_pWorld : none;
}

void SetCameraWorld(CCameraWorld* world)
{
    g_pWorld = world;
}

}  // namespace gd
