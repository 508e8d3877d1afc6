/*
 * Answers the input's questions from the current world, looked up anew on each call, with a
 * neutral answer while there is none.
 */
#include "game/input_world.h"

#include "world/road_warrior.h"
#include "world/world_entity.h"

namespace gd {

bool CInputWorldOfGame::HasLevel() const
{
    const CWorldEntity* world = GetWorld();
    return world && world->HasLevel();
}

CInputVehicle* CInputWorldOfGame::GetLocalVehicle()
{
    CWorldEntity* world = GetWorld();
    CRoadWarrior* car = world ? world->GetLocalVehicle() : nullptr;
    if (!car) {
        return nullptr;
    }
    // The wrapper is replaced on each call, so a pointer from an earlier call now drives the
    // latest car.
    m_vehicle = CVehicleInput(car);
    return &m_vehicle;
}

float CInputWorldOfGame::GetTimeSinceDeath() const
{
    const CWorldEntity* world = GetWorld();
    return world ? world->spawnTime : 0.0f;
}

void CInputWorldOfGame::ClearHudMessage()
{
    if (CWorldEntity* world = GetWorld()) {
        world->hud.ClearMessages();
    }
}

}  // namespace gd
