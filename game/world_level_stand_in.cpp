#include "game/world_level_stand_in.h"

#include "base/stand_in_calls.h"
#include "world/world_entity.h"

#include <string>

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

void Clear(CWorldEntity& world)
{
    RecordStandInCall("CWorldEntity::Clear");
    world.running = false;
    world.localVehicle = nullptr;
}

void PreloadResources(CWorldEntity& world)
{
    RecordStandInCall("CWorldEntity::PreloadResources");
    world.running = true;
}

void AssignLocalVehicle(CWorldEntity&, int slot)
{
    RecordStandInCall("CWorldEntity::AssignLocalVehicle(" + std::to_string(slot) + ")");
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
