#pragma once

#include "base/neighbour.h"

#include <string>

// What the network tells the game, which links it and which it does not link: the server took the
// client in (start the level), the connection failed, the server went away or ended the connection
// (and why, when it said). A neighbour interface
// (base/neighbour.h) that the game installs; its default starts nothing.
namespace gd {

class CMultiplayerGame {
public:
    static constexpr SNeighbourName kNeighbour{"multiplayer game"};
    virtual ~CMultiplayerGame() = default;
    // The join message named this client: load the server's map and drive the road warrior.
    virtual bool StartClient(const std::string& /*mapScript*/, int /*roadWarrior*/) { return false; }
    // why: the line the player is shown: the server's refusal, or that it could not be reached.
    virtual void OnConnectionFailed(const std::string& /*why*/) {}
    // why: the line the player is shown of the server's reason; empty when it gave none.
    virtual void OnServerDisconnected(const std::string& /*why*/) {}
};

CMultiplayerGame& GetMultiplayerGame();
// Installs the game (kept by pointer); null removes it.
void SetMultiplayerGame(CMultiplayerGame* game);

}  // namespace gd
