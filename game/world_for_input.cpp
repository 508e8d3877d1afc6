/*
 * Answers the input's questions from whatever GetWorld() returns at that moment, so nothing about
 * the world is cached between calls. Without a world, queries give false, null or zero and
 * commands do nothing.
 */
#include "game/world_for_input.h"

#include "world/road_warrior.h"
#include "world/world_entity.h"

namespace gd {

bool CWorldForInput::HasLevel() const
{
    const CWorldEntity* world = GetWorld();
    return world && world->HasLevel();
}

CInputVehicle* CWorldForInput::GetLocalVehicle()
{
    CWorldEntity* world = GetWorld();
    if (!world || !world->localVehicle) {
        return nullptr;
    }
    // Rebound on each call. The returned pointer is to this one member, so a pointer kept from
    // before also drives the new car.
    m_vehicleInput = CVehicleInput(world->localVehicle);
    return &m_vehicleInput;
}

float CWorldForInput::GetTimeSinceDeath() const
{
    const CWorldEntity* world = GetWorld();
    return world ? world->GetLevelTime() : 0.0f;
}

void CWorldForInput::ClearHudMessage()
{
    if (CWorldEntity* world = GetWorld()) {
        world->hud.ClearMessages();
    }
}

void CWorldForInput::SetShowMap(bool show)
{
    if (CWorldEntity* world = GetWorld()) {
        world->hud.SetFullMapShown(show);
    }
}

void CWorldForInput::ToggleDebugDisplay()
{
    if (CWorldEntity* world = GetWorld()) {
        world->ToggleFrameRate();
    }
}

}  // namespace gd
