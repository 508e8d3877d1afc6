/*
 * Gives the menus a view of the world, fetched anew through GetWorld() on each call that needs it.
 * Queries copy values into menu structures or return a neutral answer when the world or the car is
 * absent, and commands are then dropped. Three larger jobs stand out: choosing an icon for each
 * spawn point, reporting the local car's state, and gathering the facts from which the AI picks a
 * class.
 */
#include "game/world_for_menus.h"

#include "ai/ai_manager_entity.h"
#include "ai/vehicle_facts.h"
#include "script/script_call.h"
#include "world/korvath_tank.h"
#include "world/road_warrior.h"
#include "world/spawn_point.h"
#include "world/world_entity.h"

namespace gd {

bool CWorldForMenus::IsActive() const
{
    const CWorldEntity* world = GetWorld();
    return world && world->HasLevel();
}

void CWorldForMenus::ResetLocalControls()
{
    const CWorldEntity* world = GetWorld();
    // The conditional covers both absences at once, so the body runs only with a world that has a
    // local car.
    if (CRoadWarrior* car = world ? world->GetLocalVehicle() : nullptr) {
        car->ResetControls();
    }
}

SMenuLevel CWorldForMenus::GetLevel() const
{
    // Without a world the menus get the structure just as its defaults leave it.
    SMenuLevel level;
    if (const CWorldEntity* world = GetWorld()) {
        level.iReinforcePoints = world->levelDef.iReinforcePoints;
        level.iReinforcementLimit = world->levelDef.iReinforcementLimit;
        level.fPreptimeHV = world->levelDef.fPreptimeHV;
        level.strSelectionMap = world->levelDef.strSelectionMap;
    }
    return level;
}

bool CWorldForMenus::IsClassAllowed(std::int32_t vehicleClass) const
{
    const CWorldEntity* world = GetWorld();
    // Without a world no class is allowed, so a menu asking too early offers nothing.
    return world && world->GetAvailableVehicles(vehicleClass);
}

bool CWorldForMenus::IsClassSpawnable(std::int32_t vehicleClass) const
{
    const CWorldEntity* world = GetWorld();
    return world && world->IsClassSpawnable(vehicleClass);
}

float CWorldForMenus::GetPrepTime(std::int32_t vehicleClass) const
{
    const CWorldEntity* world = GetWorld();
    return world ? world->GetPrepTime(vehicleClass) : 0.0f;
}

std::int32_t CWorldForMenus::GetReinforcementCost(std::int32_t vehicleClass) const
{
    const CWorldEntity* world = GetWorld();
    return world ? world->GetReinforcementCost(vehicleClass) : 0;
}

std::vector<SMenuSpawnPoint> CWorldForMenus::GetSpawnPoints() const
{
    std::vector<SMenuSpawnPoint> points;
    const CWorldEntity* world = GetWorld();
    if (!world) {
        return points;
    }
    for (const CSpawnPoint* building : world->spawnPoints) {
        // Empty slots are skipped, so an index in the result need not match the index in the
        // world's list.
        if (!building) {
            continue;
        }
        SMenuSpawnPoint point;
        point.vPosition = building->position;
        point.iSpawnType = building->spawnType;
        point.bActivated = building->activated;
        // Being destroyed outranks being captured: a building with alive false and activated true
        // gets deactiveTexture, while bActivated still reports true.
        point.pIcon = !building->alive      ? building->deactiveTexture
                      : building->activated ? building->capturedTexture
                                            : building->normalTexture;
        points.push_back(point);
    }
    return points;
}

bool CWorldForMenus::GetKorvath(Vec3* position, Vec3* forward) const
{
    const CWorldEntity* world = GetWorld();
    const CKorvathTank* tank = world ? world->korvathTank : nullptr;
    // On false neither output is written, so the caller's values stay as they were.
    if (!tank) {
        return false;
    }
    *position = tank->position;
    *forward = tank->at;
    return true;
}

ELocalVehicle CWorldForMenus::GetLocalVehicle() const
{
    const CWorldEntity* world = GetWorld();
    const CRoadWarrior* car = world ? world->GetLocalVehicle() : nullptr;
    if (!car) {
        return kLocalVehicleNone;
    }
    // Three answers are kept apart: no car at all, a living car and a wreck that is still the
    // player's.
    return car->alive ? kLocalVehicleAlive : kLocalVehicleDead;
}

bool CWorldForMenus::IsLocalVehicleAwaitingSpawn() const
{
    const CWorldEntity* world = GetWorld();
    const CRoadWarrior* car = world ? world->GetLocalVehicle() : nullptr;
    return car && car->awaitingSpawn;
}

bool CWorldForMenus::SpawnPlayer(std::int32_t vehicleClass, const Vec3& position)
{
    CWorldEntity* world = GetWorld();
    // The world is handed a local copy, so the caller's position stays unchanged whatever the
    // world does with its argument.
    Vec3 where = position;
    return world && world->SpawnPlayer(vehicleClass, where);
}

void CWorldForMenus::SetLocalVehicleName(const std::string& name)
{
    const CWorldEntity* world = GetWorld();
    if (CRoadWarrior* car = world ? world->GetLocalVehicle() : nullptr) {
        car->playerName = name;
    }
}

void CWorldForMenus::ClearHudMessages()
{
    if (CWorldEntity* world = GetWorld()) {
        world->hud.ClearMessages();
    }
}

void CWorldForMenus::AddHudMessage(const std::string& text)
{
    if (CWorldEntity* world = GetWorld()) {
        world->hud.AddMessage(text);
    }
}

std::int32_t CWorldForMenus::ChooseSpawnVehicleClass() const
{
    const CWorldEntity* world = GetWorld();
    const CAIManagerEntity* ai = GetAIManager();
    // Both the world and the AI manager are needed for a choice; lacking either, the player is
    // given the light class.
    if (!world || !ai) {
        return kVehicleClassLight;
    }
    std::vector<SVehicleFacts> roadWarriors;
    for (const CRoadWarrior* car : world->roadWarriors) {
        SVehicleFacts facts;
        // Dead cars go into the list too, marked by bAlive, which leaves it to the AI whether they
        // count.
        facts.bAlive = car->alive;
        facts.vPosition = car->position;
        facts.iClass = car->vehicleType;
        roadWarriors.push_back(facts);
    }
    return ai->ChooseSpawnVehicleClass(roadWarriors);
}

void CWorldForMenus::BeginGame()
{
    // Goes straight to the scripts without asking for a world first.
    CallScriptFunction("BeginGame");
}

}  // namespace gd
