/*
 * Forwards the network layer's three calls to the one game object, fetched anew each time, so the
 * adapter keeps no state.
 */
#include "game/game_for_network.h"

#include "game/game.h"

namespace gd {

bool CGameForNetwork::StartClient(const std::string& mapScript, int roadWarrior)
{
    return GetGame().StartClient(mapScript, roadWarrior);
}

void CGameForNetwork::OnConnectionFailed(const std::string& why)
{
    GetGame().OnConnectionFailed(why);
}

void CGameForNetwork::OnServerDisconnected(const std::string& why)
{
    GetGame().OnServerDisconnected(why);
}

}  // namespace gd
