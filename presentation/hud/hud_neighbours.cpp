/*
 * Keeps the installed level neighbour in one place, shared by the HUD's sources.
 */
#include "presentation/hud/hud_neighbours.h"

namespace gd {

namespace {

CNeighbour<CHudWorld> g_world;

}  // namespace

CHudWorld& GetHudWorld()
{
    return g_world.Get();
}

void SetHudWorld(CHudWorld* world)
{
    g_world = world;
}

}  // namespace gd
