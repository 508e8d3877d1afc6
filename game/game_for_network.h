#pragma once

#include "net/multiplayer_game.h"

namespace gd {

// The game as the network reaches it: the join starts the client's level, a failed connection and a
// lost server go to the game's own handlers.
class CGameForNetwork : public CMultiplayerGame {
public:
    bool StartClient(const std::string& mapScript, int roadWarrior) override;
    void OnConnectionFailed(const std::string& why) override;
    void OnServerDisconnected(const std::string& why) override;
};

}  // namespace gd
