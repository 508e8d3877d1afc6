#include "world/world_ai.h"

namespace gd {

namespace {

CWorldAI& DoNothingAI()
{
    static CWorldAI ai;
    return ai;
}

CWorldAI* g_pWorldAI = nullptr;

}  // namespace

CWorldAI& GetWorldAI()
{
    return g_pWorldAI ? *g_pWorldAI : DoNothingAI();
}

void SetWorldAI(CWorldAI* ai)
{
    g_pWorldAI = ai;
}

}  // namespace gd
