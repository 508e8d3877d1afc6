/*
 * Holds the one set of menu neighbours, created on first use.
 */
#include "presentation/ui/menu_neighbours.h"

namespace gd {

SMenuNeighbours& GetMenuNeighbours()
{
    static SMenuNeighbours neighbours;
    return neighbours;
}

}  // namespace gd
