#include "presentation/audio/audio_neighbours.h"

namespace gd {

SAudioNeighbours DefaultAudioNeighbours()
{
    static CAudioEntities entities;
    static CAudioGame game;
    return {&entities, &game};
}

SAudioNeighbours& GetAudioNeighbours()
{
    static SAudioNeighbours neighbours = DefaultAudioNeighbours();
    return neighbours;
}

}  // namespace gd
