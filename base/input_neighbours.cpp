/*
 * Holds the one shared record of neighbours, built on first use.
 */
#include "base/input_neighbours.h"

namespace gd {

SInputNeighbours& GetInputNeighbours()
{
    static SInputNeighbours neighbours;
    return neighbours;
}

}  // namespace gd
