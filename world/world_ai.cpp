/*
 * Holds the one process-wide slot for the installed AI, which all three functions share.
 */
#include "world/world_ai.h"

namespace gd {

namespace {

CNeighbour<CWorldAI> g_worldAI;

}  // namespace

CWorldAI& GetWorldAI()
{
    return g_worldAI.Get();
}

CWorldAI* GetInstalledWorldAI()
{
    return g_worldAI.Installed();
}

void SetWorldAI(CWorldAI* ai)
{
    g_worldAI = ai;
}

}  // namespace gd
