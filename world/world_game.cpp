#include "world/world_game.h"

namespace gd {

namespace {

CWorldGame* g_pWorldGame = nullptr;

}  // namespace

CWorldGame& GetWorldGame()
{
    static CWorldGame doNothing;
    return g_pWorldGame ? *g_pWorldGame : doNothing;
}

void SetWorldGame(CWorldGame* game)
{
    g_pWorldGame = game;
}

}  // namespace gd
