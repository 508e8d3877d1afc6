#include "base/input_neighbours.h"

namespace gd {

SInputNeighbours DefaultInputNeighbours()
{
    static CInputMenus menus;
    static CInputWorld world;
    static CInputCameras cameras;
    static CInputAIDebug aiDebug;
    static CInputMultiplayer multiplayer;
    return {&menus, &world, &cameras, &aiDebug, &multiplayer};
}

SInputNeighbours& GetInputNeighbours()
{
    static SInputNeighbours neighbours = DefaultInputNeighbours();
    return neighbours;
}

}  // namespace gd
