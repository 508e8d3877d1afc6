/*
 * Fills the HUD's plain records from the world's entities, so that the HUD can draw without
 * knowing their classes. Reading makes the part common to all entities; ReadEntity, AddBlips and
 * ReadScene build on it, while ReadVehicle adds what only a road warrior has. The readings are
 * snapshots and must be taken again to see later changes. Key names come from the installed game
 * instead of the world.
 */
#include "world/world_hud.h"

#include "world/definition_records.h"
#include "world/drone.h"
#include "world/korvath_tank.h"
#include "world/objective_vehicle.h"
#include "world/road_warrior.h"
#include "world/spawn_point.h"
#include "world/weapon.h"
#include "world/world_entity.h"
#include "world/world_game.h"

namespace gd {

namespace {

SHudEntity Reading(const CStaticEntity& entity)
{
    SHudEntity reading;
    reading.fX = entity.position.x;
    reading.fZ = entity.position.z;
    reading.fForwardX = entity.at.x;
    reading.fForwardZ = entity.at.z;
    reading.bAlive = entity.alive;
    reading.fHealth = entity.health;
    reading.fMaxHealth = entity.maxHealth;
    // Only vehicles have a turbo level; for other entities fBoost keeps the record's default.
    if (const auto* vehicle = dynamic_cast<const CVehicle*>(&entity)) {
        reading.fBoost = vehicle->turboLevel;
    }
    return reading;
}

// Null entries are skipped, but dead vehicles still get a blip, with bAlive false in its reading.
// The entity's address goes along with the copied values.
template <class Vehicle> void AddBlips(const std::vector<Vehicle*>& vehicles, std::vector<SHudBlip>* blips)
{
    for (const Vehicle* vehicle : vehicles) {
        if (vehicle) {
            blips->push_back({vehicle, Reading(*vehicle), vehicle->isLocalPlayer || vehicle->playerDriven});
        }
    }
}

}  // namespace

bool CWorldHud::ReadEntity(const CEntity& entity, SHudEntity* reading) const
{
    const auto* shown = dynamic_cast<const CStaticEntity*>(&entity);
    if (!shown) {
        return false;
    }
    *reading = Reading(*shown);
    return true;
}

bool CWorldHud::ReadVehicle(const CEntity& entity, SHudVehicle* reading) const
{
    const auto* car = dynamic_cast<const CRoadWarrior*>(&entity);
    if (!car) {
        return false;
    }
    const CWorldEntity* world = GetWorld();
    // The local car is recognised by its address, so no car counts as local while the world has no
    // local vehicle.
    reading->bLocalPlayer = world && world->localVehicle == car;
    const CWeapon* weapon = car->weapon;
    reading->bHasWeapon = weapon != nullptr;
    reading->iAmmo = weapon ? weapon->ammo : 0;
    // 0 stands both for no weapon and for a weapon without a definition; bHasWeapon tells the
    // first case apart.
    reading->iWeaponType = weapon && weapon->definition ? weapon->definition->weaponType : 0;
    reading->bUsing = car->equipment;
    // A dead car keeps the flags of the building it died at, but can use the building no more.
    reading->bAtBuildingToRepair = car->alive && car->atBuildingToRepair;
    reading->bAtSpawnToEnter = car->alive && car->atActiveSpawnPoint;
    reading->fRepairProgress = car->buildingRepairProgress;
    return true;
}

// Blips and spawn points are appended and nothing is emptied first, so the caller passes a fresh
// scene; a reused one would list every entity twice. Without a world the scene is left as it came.
void CWorldHud::ReadScene(SHudScene* scene) const
{
    const CWorldEntity* world = GetWorld();
    if (!world) {
        return;
    }
    AddBlips(world->drones, &scene->drones);
    AddBlips(world->roadWarriors, &scene->roadWarriors);
    AddBlips(world->objectiveVehicles, &scene->tankers);
    for (const CSpawnPoint* spawn : world->spawnPoints) {
        if (spawn) {
            // Filled by position, so the order here must follow the field order of the HUD's spawn
            // record.
            scene->spawnPoints.push_back({spawn->position.x, spawn->position.z, spawn->alive, spawn->activated,
                                          spawn->normalTexture, spawn->capturedTexture, spawn->deactiveTexture});
        }
    }
    // Tells whether the reading below was filled; without the tank, korvath keeps its previous
    // contents.
    scene->bHasKorvath = world->korvathTank != nullptr;
    if (world->korvathTank) {
        scene->korvath = Reading(*world->korvathTank);
    }
    scene->pLocalVehicle = world->localVehicle;
    if (world->localVehicle) {
        scene->localVehicle = Reading(*world->localVehicle);
    }
}

SHudLevel CWorldHud::ReadLevel() const
{
    const CWorldEntity* world = GetWorld();
    if (!world) {
        return {};
    }
    const SLevelDefinition& level = world->levelDef;
    // Also matched by position: swapping two of these strings would still compile and show the
    // wrong map or objective.
    return {level.strHUDMap, level.strInGameMap, level.strObjOnePath, level.strObjOne, level.strObjTwo};
}

std::string CWorldHud::GetActionKeyName(EKeyAction action) const
{
    return GetWorldGame().GetActionKeyName(action);
}

ox::World* CWorldHud::GetEngineWorld() const
{
    const CWorldEntity* world = GetWorld();
    return world ? world->engineWorld : nullptr;
}

}  // namespace gd
