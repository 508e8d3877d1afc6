#include "script/api/live_entities.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace gd {
namespace {

// The entry of the list that the reference names; only its address is compared, so a freed one is
// never read.
template <class Entity> Entity& FindLive(const std::vector<Entity*>& live, const Entity* entity, const char* kind)
{
    if (entity == nullptr) {
        throw std::runtime_error(std::string("expected a ") + kind + ", got nil");
    }
    const auto found = std::find(live.begin(), live.end(), entity);
    if (found == live.end()) {
        throw std::runtime_error(std::string("this ") + kind + " is no longer in the level");
    }
    return **found;
}

// The game's world; without one no spawn point or vehicle is live.
const CWorldEntity& GameWorld()
{
    const CWorldEntity* world = GetWorld();
    if (world == nullptr) {
        throw std::runtime_error("there is no world");
    }
    return *world;
}

}  // namespace

CSpawnPoint& LiveSpawnPoint(const CWorldEntity& world, const CSpawnPoint* building)
{
    return FindLive(world.spawnPoints, building, "spawn point");
}

CSpawnPoint* LiveSpawnPointOrNull(const CWorldEntity& world, const CSpawnPoint* building)
{
    return building == nullptr ? nullptr : &LiveSpawnPoint(world, building);
}

CObjectiveVehicle& LiveObjectiveVehicle(const CWorldEntity& world, const CObjectiveVehicle* tanker)
{
    return FindLive(world.objectiveVehicles, tanker, "objective vehicle");
}

CSpawnPoint& LiveSpawnPoint(const CSpawnPoint* building)
{
    return LiveSpawnPoint(GameWorld(), building);
}

CSpawnPoint* LiveSpawnPointOrNull(const CSpawnPoint* building)
{
    return LiveSpawnPointOrNull(GameWorld(), building);
}

CObjectiveVehicle& LiveObjectiveVehicle(const CObjectiveVehicle* tanker)
{
    return LiveObjectiveVehicle(GameWorld(), tanker);
}

}  // namespace gd
