/*
 * Holds the world's basic operations: the group nodes, lookups in the entity lists, the class and
 * spawn rules, and the single world object itself. Entities join the tree through AddToGroup, and
 * messages enter it at a group node, so both fail until CreateGroups has filled the groups.
 * Lookups answer null or false for an index, class or group out of range, which lets callers pass
 * numbers straight from messages or scripts.
 */
#include "world/world_entity.h"

#include "base/config_system.h"
#include "base/vehicle_class.h"
#include "world/projectile.h"
#include "world/spawn_point.h"
#include "world/surface_grid.h"

#include <new>

namespace gd {

namespace {

// The entity code keeps its own copy of the world from static initialisation on, so the world
// exists before the program's entry point.
CWorldEntity* const g_worldBeforeEntry = GetWorld();

// With three entries, index 2 gives the last and index 3 gives null; an entry may itself be null,
// so callers test the result in either case.
template <typename T> T* EntryAt(const std::vector<T*>& list, std::uint8_t index)
{
    return index < list.size() ? list[index] : nullptr;
}

bool IsGroup(const std::vector<CEntity>& groups, int group)
{
    return group >= 0 && static_cast<std::size_t>(group) < groups.size();
}

}  // namespace

CWorldEntity::CWorldEntity() = default;

bool CWorldEntity::Init()
{
    // Set before the lookup, so that shadows stay on when there is no configuration to ask.
    volumeShadows = true;
    if (CConfigSystem* config = GetConfigSystem()) {
        config->GetElementBool("volumeShadows", &volumeShadows);
    }
    showFrameRate = false;
    running = false;
    return true;
}

void CWorldEntity::CreateGroups()
{
    // Made at full size before any Attach, because the calls below pass the addresses of elements;
    // growing the vector later would move the nodes and leave those addresses dangling.
    groups = std::vector<CEntity>(kWorldGroupCount);
    groups[kGroupStatic].Attach(this);
    groups[kGroupObstacles].Attach(&groups[kGroupStatic]);
    groups[kGroupSpawnPoints].Attach(&groups[kGroupStatic]);
    groups[kGroupDynamic].Attach(this);
    groups[kGroupVehicles].Attach(&groups[kGroupDynamic]);
    groups[kGroupProjectiles].Attach(&groups[kGroupDynamic]);
}

bool CWorldEntity::AddToGroup(int group, CEntity* entity)
{
    return entity && IsGroup(groups, group) && entity->Attach(&groups[group]);
}

bool CWorldEntity::SendToGroup(int group, int messageId, float value)
{
    if (!IsGroup(groups, group)) {
        return false;
    }
    // Built on the address of the parameter, which lives only until this call returns.
    const SMessageArg argument = SMessageArg::InitFloat(&value);
    return groups[group].SendMessage(messageId, &argument);
}

bool CWorldEntity::SendToGroupNoArg(int group, int messageId)
{
    return IsGroup(groups, group) && groups[group].SendMessage(messageId);
}

CVehicle* CWorldEntity::GetVehicle(std::uint8_t index) const
{
    return EntryAt(vehicles, index);
}

CRoadWarrior* CWorldEntity::GetRoadWarrior(std::uint8_t index) const
{
    return EntryAt(roadWarriors, index);
}

CObjectiveVehicle* CWorldEntity::GetObjectiveVehicle(std::uint8_t index) const
{
    return EntryAt(objectiveVehicles, index);
}

CSpawnPoint* CWorldEntity::GetSpawnPoint(std::uint8_t index) const
{
    return EntryAt(spawnPoints, index);
}

bool CWorldEntity::ToggleFrameRate()
{
    showFrameRate = !showFrameRate;
    return showFrameRate;
}

std::vector<SWaypoint>& CWorldEntity::GetWaypoints(int graph)
{
    return waypoints[WaypointGraphSlot(graph)];
}

std::vector<SWaypointEdge>& CWorldEntity::GetEdges(int graph)
{
    return edges[WaypointGraphSlot(graph)];
}

float CWorldEntity::GetPrepTime(int vehicleClass) const
{
    switch (vehicleClass) {
    case kVehicleClassMedium:
        return levelDef.fPreptimeMV;
    case kVehicleClassHeavy:
        return levelDef.fPreptimeHV;
    default:
        return levelDef.fPreptimeLV;
    }
}

std::int32_t CWorldEntity::GetReinforcementCost(int vehicleClass) const
{
    switch (vehicleClass) {
    case kVehicleClassMedium:
        return levelDef.iReinforcementCostMV;
    case kVehicleClassHeavy:
        return levelDef.iReinforcementCostHV;
    default:
        return levelDef.iReinforcementCostLV;
    }
}

// Both the peer and the number must match, so equal shot numbers from two peers stay apart. The
// search is linear and stops at the first match in list order.
CProjectile* CWorldEntity::FindProjectile(const netlib::SPeerId* owner, std::uint32_t shotNumber) const
{
    if (!owner) {
        return nullptr;
    }
    for (CProjectile* projectile : projectiles) {
        if (projectile->ownerPeer == *owner && projectile->shotNumber == shotNumber) {
            return projectile;
        }
    }
    return nullptr;
}

bool CWorldEntity::GetAvailableVehicles(int vehicleClass) const
{
    return vehicleClass >= 0 && vehicleClass < static_cast<int>(availableVehicles.size()) &&
           availableVehicles[vehicleClass];
}

bool CWorldEntity::IsClassSpawnable(int vehicleClass) const
{
    // The light class passes before any level setting is read. The class test precedes the cost
    // because GetReinforcementCost answers the light cost for an unknown class. A cost equal to
    // the points passes: 50 against 50 is allowed, 50 against 49 is not.
    return vehicleClass == kVehicleClassLight ||
           (IsRoadWarriorClass(vehicleClass) && GetAvailableVehicles(vehicleClass) &&
            GetReinforcementCost(vehicleClass) <= levelDef.iReinforcePoints);
}

const CSpawnPoint* CWorldEntity::FindPlayerSpawnPointNear(const Vec3& position, float reach) const
{
    for (const CSpawnPoint* building : spawnPoints) {
        if (!building || !building->activated || !building->alive || building->spawnType == kSpawnFuelDepot) {
            continue;
        }
        const float dx = building->position.x - position.x;
        const float dz = building->position.z - position.z;
        // Squares are compared to avoid a root, and the edge counts: dx 3 and dz 4 give 25, within
        // a reach of 5. The first building in list order wins, not the nearest.
        if (dx * dx + dz * dz <= reach * reach) {
            return building;
        }
    }
    return nullptr;
}

CWorldEntity* GetWorld()
{
    // A function-local pointer, so static initialisers in any file may call this before main.
    // After a failed allocation it stays null and the next call tries again.
    static CWorldEntity* world = nullptr;
    if (!world) {
        world = new (std::nothrow) CWorldEntity();
    }
    return world;
}

bool IsOnTheLevelsGround(const Vec3& position)
{
    const CWorldEntity* world = GetWorld();
    return world && world->surfaceGrid && world->surfaceGrid->Covers(position);
}

}  // namespace gd
