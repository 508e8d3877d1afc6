/*
 * Builds the luabind descriptions of the level world, the level properties and the definition
 * store. Operations whose C++ signature already suits scripts are bound as member pointers; the
 * rest go through small free functions that take the object as first parameter, which luabind
 * exposes as methods too. Those adapters fix a waypoint graph, refuse a building that is not live,
 * turn the building list into a Lua table or check a record before it is stored. A refusal is
 * raised before the world or the definitions are called, so a refused call never reaches them.
 */
#include "script/api/world_script_api.h"

#include "base/vehicle_class.h"
#include "script/api/live_entities.h"
#include "script/api/unusable_records.h"
#include "script/binding_conventions.h"
#include "world/objective_vehicle.h"
#include "world/spawn_point.h"
#include "world/waypoint.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace gd {
namespace {

// The scripts name a graph by the method they call; the world files them by graph number.
template <EWaypointGraph Graph> void AddWaypointTo(CWorldEntity& world, float id, float x, float y, float z, float w)
{
    // The parameters from id to w are the script's arguments, in this order. Graph is not among
    // them: the binding that names the instantiation fixes it. The id arrives as a float here,
    // while AddEdgeTo takes its ids as std::int32_t.
    SWaypoint waypoint;
    waypoint.id = id;
    waypoint.x = x;
    waypoint.y = y;
    waypoint.z = z;
    waypoint.w = w;
    world.AddWaypoint(Graph, waypoint);
}

// One instantiation per graph gives each AddEdge name in DescribeWorld its own function with the
// same script signature. A script's AddEdgeFuelTruck(7, 0, 1, 2), for instance, becomes
// world.AddEdge(kGraphFuelTruck, 7, 0, 1, 2).
template <EWaypointGraph Graph>
void AddEdgeTo(CWorldEntity& world, std::int32_t id, std::int32_t type, std::int32_t fromId, std::int32_t toId)
{
    world.AddEdge(Graph, id, type, fromId, toId);
}

// A vehicle class is an enumeration to scripts: a number, or a string that reads as one.
bool GetAvailableVehicles(const CWorldEntity& world, EVehicleClass vehicleClass)
{
    return world.GetAvailableVehicles(vehicleClass);
}

void SetAvailableVehicles(CWorldEntity& world, ESpawnType vehicleClass, bool available)
{
    world.SetAvailableVehicles(vehicleClass, available);
}

// The building operations take a building of the running level only: nil or one kept past its level
// is a script error.
bool SpawnObjectiveVehicle(CWorldEntity& world, const CSpawnPoint* building)
{
    // LiveSpawnPoint runs before the world is called, and its result is a reference, so the
    // pointer handed on is not null even when the script passed nil. The two functions below rely
    // on the same order.
    return world.SpawnObjectiveVehicle(&LiveSpawnPoint(world, building));
}

void DeactivateDroneTrigger(CWorldEntity& world, const CSpawnPoint* building)
{
    world.DeactivateDroneTrigger(&LiveSpawnPoint(world, building));
}

void CheckSpawnsForVehicles(CWorldEntity& world, const CSpawnPoint* building)
{
    world.CheckSpawnsForVehicles(&LiveSpawnPoint(world, building));
}

// No script class stands for the list itself: scripts get a table of the buildings in list order.
luabind::object GetSpawns(CWorldEntity& world, lua_State* state)
{
    // A new table is built on each call, so one that a script keeps does not follow later changes
    // to the world's list. An empty list gives an empty table, not nil. luabind supplies the state
    // parameter itself; it is not a script argument.
    luabind::object spawns = luabind::newtable(state);
    std::size_t position = 1;
    for (CSpawnPoint* building : world.GetSpawns()) {
        // Lua sequences start at 1: three buildings land at 1, 2 and 3, which ipairs and the
        // length operator depend on. The entries are bare pointers, so Lua does not take ownership
        // of the buildings.
        spawns[position++] = building;
    }
    return spawns;
}

bool SetVehicleDefinition(CWorldDefinitions& definitions, const SVehicleDefinition* vehicle, lua_State* state)
{
    // The arguments are evaluated before RefuseUnusableRecord can test for null, hence the
    // conditional here. For class 4 the text is "of vehicleClass 4 ", and its trailing space
    // separates it from the problem description appended to it.
    RefuseUnusableRecord(state, vehicle, "SVehicleDefinition",
                         vehicle ? "of vehicleClass " + std::to_string(vehicle->vehicleClass) + " " : "");
    // Reached with a usable record or with null, since null passes the check above. The setter's
    // own result is what the script receives.
    return definitions.SetVehicleDefinition(vehicle);
}

bool SetWeaponEffectDefinition(CWorldDefinitions& definitions, const SWeaponEffect* effect, lua_State* state)
{
    // The same guard as for vehicles, with effectType identifying the record. The script error
    // leaves as a C++ exception, which skips the store call below.
    RefuseUnusableRecord(state, effect, "SWeaponEffect",
                         effect ? "of effectType " + std::to_string(effect->effectType) + " " : "");
    return definitions.SetWeaponEffectDefinition(effect);
}

}  // namespace

// Only builds the description: scripts see nothing of it until the caller places the returned
// class in a luabind module.
luabind::class_<CWorldEntity> DescribeWorld()
{
    luabind::class_<CWorldEntity> world("CWorld");
    // The quoted names are what level scripts look up at run time, so changing one breaks scripts
    // without any compile error, while a renamed C++ method only needs its pointer updated.
    world.def("GetActionDescription", &CWorldEntity::GetActionDescription)
        .def("AddVehiclesToAI", &CWorldEntity::AddVehiclesToAI)
        .def("CreateWorld", &CWorldEntity::CreateWorld)
        .def("CreateKorvath", &CWorldEntity::CreateKorvath)
        .def("CreateRoadWarriors", &CWorldEntity::CreateRoadWarriors)
        .def("CreateDrones", &CWorldEntity::CreateDrones)
        .def("CreateObjectiveVehicles", &CWorldEntity::CreateObjectiveVehicles)
        .def("AddWaypointRoadWarrior", &AddWaypointTo<kGraphRoadWarrior>)
        .def("AddWaypointKorvath", &AddWaypointTo<kGraphKorvath>)
        .def("AddWaypointKorvathA", &AddWaypointTo<kGraphKorvathA>)
        .def("AddWaypointKorvathB", &AddWaypointTo<kGraphKorvathB>)
        .def("AddWaypointKorvathAB", &AddWaypointTo<kGraphKorvathAB>)
        .def("AddWaypointDrone", &AddWaypointTo<kGraphDrone>)
        .def("AddWaypointFuelTruck", &AddWaypointTo<kGraphFuelTruck>)
        .def("AddEdgeRoadWarrior", &AddEdgeTo<kGraphRoadWarrior>)
        .def("AddEdgeKorvath", &AddEdgeTo<kGraphKorvath>)
        .def("AddEdgeKorvathA", &AddEdgeTo<kGraphKorvathA>)
        .def("AddEdgeKorvathB", &AddEdgeTo<kGraphKorvathB>)
        .def("AddEdgeKorvathAB", &AddEdgeTo<kGraphKorvathAB>)
        .def("AddEdgeDrone", &AddEdgeTo<kGraphDrone>)
        .def("AddEdgeFuelTruck", &AddEdgeTo<kGraphFuelTruck>)
        .def("QueueEventMessage", &CWorldEntity::QueueEventMessage)
        .def("SetAvailableVehicles", &SetAvailableVehicles)
        .def("GetAvailableVehicles", &GetAvailableVehicles)
        .def("EndLevel", &CWorldEntity::EndLevel)
        .def("SpawnObjectiveVehicle", &SpawnObjectiveVehicle)
        .def("CheckObjectiveTriggers", &CWorldEntity::CheckObjectiveTriggers)
        .def("CreateSpawn", &CWorldEntity::CreateSpawn)
        .def("CreateObstacle", &CWorldEntity::CreateObstacle)
        .def("GetSpawns", &GetSpawns)
        .def("GetObjVehicleAliveCount", &CWorldEntity::GetObjVehicleAliveCount)
        .def("DeactivateDroneTrigger", &DeactivateDroneTrigger)
        .def("CheckSpawnsForVehicles", &CheckSpawnsForVehicles);
    return world;
}

luabind::class_<SLevelDefinition> DescribeLevelDefinition()
{
    using Level = SLevelDefinition;
    luabind::class_<Level> level("SLevelDefinition");
    // What a script may assign follows from the member's C++ type, which BindProperty deduces from
    // the member pointer. Changing a type in SLevelDefinition therefore changes the coercion
    // without an edit here: nil stores 0 in a number member but is a script error for a string
    // member.
    BindProperty<&Level::bFriendlyFire>(level, "bFriendlyFire");
    BindProperty<&Level::strLevelName>(level, "strLevelName");
    BindProperty<&Level::fInvisibleWallSize>(level, "fInvisibleWallSize");
    BindProperty<&Level::fEffectCullDistance>(level, "fEffectCullDistance");
    BindProperty<&Level::fGravity>(level, "fGravity");
    BindProperty<&Level::fFriction>(level, "fFriction");
    BindProperty<&Level::fBounciness>(level, "fBounciness");
    BindProperty<&Level::iReinforcementCostLV>(level, "iReinforcementCostLV");
    BindProperty<&Level::iReinforcementCostMV>(level, "iReinforcementCostMV");
    BindProperty<&Level::iReinforcementCostHV>(level, "iReinforcementCostHV");
    BindProperty<&Level::iReinforcementLimit>(level, "iReinforcementLimit");
    BindProperty<&Level::iReinforcePoints>(level, "iReinforcePoints");
    BindProperty<&Level::fPreptimeLV>(level, "fPreptimeLV");
    BindProperty<&Level::fPreptimeMV>(level, "fPreptimeMV");
    BindProperty<&Level::fPreptimeHV>(level, "fPreptimeHV");
    BindProperty<&Level::fKorvathSelfRepair>(level, "fKorvathSelfRepair");
    BindProperty<&Level::iNumTerrainCells>(level, "iNumTerrainCells");
    BindProperty<&Level::fCellSize>(level, "fCellSize");
    BindProperty<&Level::vHighWorldBBox>(level, "vHighWorldBBox");
    BindProperty<&Level::vLowWorldBBox>(level, "vLowWorldBBox");
    BindProperty<&Level::vFogColour>(level, "vFogColour");
    BindProperty<&Level::strMapPath>(level, "strMapPath");
    BindProperty<&Level::strTerrainMapPath>(level, "strTerrainMapPath");
    BindProperty<&Level::strSkyBoxPath>(level, "strSkyBoxPath");
    BindProperty<&Level::fRepairRate>(level, "fRepairRate");
    BindProperty<&Level::strHUDMap>(level, "strHUDMap");
    BindProperty<&Level::strInGameMap>(level, "strInGameMap");
    BindProperty<&Level::strSelectionMap>(level, "strSelectionMap");
    BindProperty<&Level::strObjOnePath>(level, "strObjOnePath");
    BindProperty<&Level::strObjTwoPath>(level, "strObjTwoPath");
    BindProperty<&Level::strObjOne>(level, "strObjOne");
    BindProperty<&Level::strObjTwo>(level, "strObjTwo");
    BindProperty<&Level::strMaterialMapPath>(level, "strMaterialMapPath");
    return level;
}

luabind::class_<CWorldDefinitions> DescribeWorldDefinitions()
{
    using Definitions = CWorldDefinitions;
    luabind::class_<Definitions> definitions("CWorldDefinitions");
    // Vehicle and weapon effect records are stored through the checking functions above. Binding
    // the member setters directly for those two would let a script store a record that
    // FindUnusableField rejects.
    definitions.def("SetWeaponArmourRules", &Definitions::SetWeaponArmourRules)
        .def("NewVehicleDef", &Definitions::NewVehicleDef)
        .def("SetVehicleDefinition", &SetVehicleDefinition)
        .def("NewKorvathDef", &Definitions::NewKorvathDef)
        .def("SetKorvathDefinition", &Definitions::SetKorvathDefinition)
        .def("NewObstacleDef", &Definitions::NewObstacleDef)
        .def("SetObstacleDefinition", &Definitions::SetObstacleDefinition)
        .def("NewSpawnDef", &Definitions::NewSpawnDef)
        .def("SetSpawnDefinition", &Definitions::SetSpawnDefinition)
        .def("NewWeaponDef", &Definitions::NewWeaponDef)
        .def("SetWeaponDefinition", &Definitions::SetWeaponDefinition)
        .def("NewWeaponEffectDef", &Definitions::NewWeaponEffectDef)
        .def("SetWeaponEffectDefinition", &SetWeaponEffectDefinition);
    return definitions;
}

}  // namespace gd
