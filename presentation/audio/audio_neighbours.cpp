/*
 * Keeps the one shared neighbour record in a function-local static, built on first call.
 */
#include "presentation/audio/audio_neighbours.h"

namespace gd {

SAudioNeighbours& GetAudioNeighbours()
{
    static SAudioNeighbours neighbours;
    return neighbours;
}

}  // namespace gd
