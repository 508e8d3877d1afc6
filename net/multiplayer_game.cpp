/*
 * One shared slot gives the message readers their game.
 */
#include "net/multiplayer_game.h"

namespace gd {

namespace {

CNeighbour<CMultiplayerGame> g_multiplayerGame;

}  // namespace

CMultiplayerGame& GetMultiplayerGame()
{
    return g_multiplayerGame.Get();
}

// Install before ID_JOIN is read, or no level starts.
void SetMultiplayerGame(CMultiplayerGame* game)
{
    g_multiplayerGame = game;
}

}  // namespace gd
