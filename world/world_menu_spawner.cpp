/*
 * Looks the world up afresh for the spawn and for the level check, so both answer false while
 * there is none. The car takes the first match in list order, and without a match nothing spawns.
 */
#include "world/world_menu_spawner.h"

#include "base/vehicle_class.h"
#include "script/script_call.h"
#include "world/spawn_point.h"
#include "world/world_entity.h"

namespace gd {

bool CWorldMenuSpawner::SpawnLocalCar()
{
    CWorldEntity* world = GetWorld();
    if (!world) {
        return false;
    }
    for (const CSpawnPoint* building : world->spawnPoints) {
        if (building->activated && building->spawnType == kSpawnPlain) {
            Vec3 where = building->position;
            return world->SpawnPlayer(kVehicleClassLight, where);
        }
    }
    return false;
}

void CWorldMenuSpawner::BeginGame()
{
    CallScriptFunction("BeginGame");
}

bool CWorldMenuSpawner::HasLevel() const
{
    const CWorldEntity* world = GetWorld();
    return world && world->HasLevel();
}

}  // namespace gd
