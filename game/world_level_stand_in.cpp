/*
 * Keeps the level state in the world's own running flag, which PreloadResources sets and HasLevel
 * reads. Update and Render leave the world alone and only advance process-wide counters, which
 * nothing here resets.
 */
#include "game/world_level_stand_in.h"

#include "base/stand_in_calls.h"
#include "world/world_entity.h"

namespace gd {
namespace world_level {
namespace {

int g_iUpdates = 0;
int g_iRenders = 0;

}  // namespace

bool HasLevel(const CWorldEntity& world)
{
    return world.running;
}

void Update(CWorldEntity&, float)
{
    ++g_iUpdates;
}

void Render(CWorldEntity&, float)
{
    ++g_iRenders;
}

void PreloadResources(CWorldEntity& world)
{
    RecordStandInCall("CWorldEntity::PreloadResources");
    world.running = true;
}

int GetUpdateCount()
{
    return g_iUpdates;
}

int GetRenderCount()
{
    return g_iRenders;
}

}  // namespace world_level
}  // namespace gd
