/*
 * Turns an entity reference held by a script into the live entity, or throws std::runtime_error.
 * The public functions choose the list to search and pass it to FindLive: the world's spawn
 * points, its objective vehicles, or a list of one made from the AI manager's planner. The
 * overloads without a world argument fetch it through GameWorld first.
 */
#include "script/api/live_entities.h"

#include "ai/ai_manager_entity.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>
#include <vector>

namespace gd {
namespace {

// The entry of the list that the reference names; only its address is compared, so a freed one is
// never read.
template <class List, class Entity> Entity& FindLive(const List& live, const Entity* entity, const char* kind)
{
    if (entity == nullptr) {
        throw std::runtime_error(std::string("expected a ") + kind + ", got nil");
    }
    const auto found = std::find(live.begin(), live.end(), entity);
    if (found == live.end()) {
        throw std::runtime_error(std::string("this ") + kind + " is no longer in the level");
    }
    // Hands back the list's own pointer, dereferenced, so a caller that passed a const reference
    // gets an entity it may change.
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

// GameWorld runs before the null check, so with no world even nil throws "there is no world".
CSpawnPoint* LiveSpawnPointOrNull(const CSpawnPoint* building)
{
    return LiveSpawnPointOrNull(GameWorld(), building);
}

CObjectiveVehicle& LiveObjectiveVehicle(const CObjectiveVehicle* tanker)
{
    return LiveObjectiveVehicle(GameWorld(), tanker);
}

CAIHighKorEntity& LiveKorvathTeamAI(const CAIHighKorEntity* planner)
{
    const CAIManagerEntity* manager = FindAIManager();
    // With no manager or no planner the list holds a single null. FindLive has already turned nil
    // away by then, so a kept planner matches nothing and is reported as no longer in the level.
    const std::array<CAIHighKorEntity*, 1> live{manager ? manager->GetKorvathTeamAI() : nullptr};
    return FindLive(live, planner, "Korvath team AI");
}

}  // namespace gd
