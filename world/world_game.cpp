/*
 * Keeps the installed game in one neighbour slot, read through Get or, without the fallback,
 * through Installed.
 */
#include "world/world_game.h"

namespace gd {

namespace {

CNeighbour<CWorldGame> g_worldGame;

}  // namespace

CWorldGame& GetWorldGame()
{
    return g_worldGame.Get();
}

CWorldGame* GetInstalledWorldGame()
{
    return g_worldGame.Installed();
}

void SetWorldGame(CWorldGame* game)
{
    g_worldGame = game;
}

}  // namespace gd
