/*
 * Holds the process's one effects neighbour for the code that asks for it or replaces it.
 */
#include "presentation/effects/effect_neighbours.h"

namespace gd {
namespace {

CNeighbour<CEffectNeighbours> g_neighbours;

}  // namespace

CEffectNeighbours& GetEffectNeighbours()
{
    return g_neighbours.Get();
}

void SetEffectNeighbours(CEffectNeighbours* neighbours)
{
    g_neighbours = neighbours;
}

}  // namespace gd
