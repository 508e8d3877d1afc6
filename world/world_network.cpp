#include "world/world_network.h"

namespace gd {

namespace {

CWorldNetwork& SinglePlayer()
{
    static CWorldNetwork network;
    return network;
}

CWorldNetwork* g_pWorldNetwork = nullptr;

}  // namespace

CWorldNetwork& GetWorldNetwork()
{
    return g_pWorldNetwork ? *g_pWorldNetwork : SinglePlayer();
}

void SetWorldNetwork(CWorldNetwork* network)
{
    g_pWorldNetwork = network;
}

}  // namespace gd
