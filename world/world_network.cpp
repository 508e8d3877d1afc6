/*
 * Holds the single pointer to the network facade, which the setter replaces and both getters read
 * on each call.
 */
#include "world/world_network.h"

namespace gd {

namespace {

CNeighbour<CWorldNetwork> g_worldNetwork;

}  // namespace

CWorldNetwork& GetWorldNetwork()
{
    return g_worldNetwork.Get();
}

CWorldNetwork* GetInstalledWorldNetwork()
{
    return g_worldNetwork.Installed();
}

void SetWorldNetwork(CWorldNetwork* network)
{
    g_worldNetwork = network;
}

}  // namespace gd
