/*
 * Describes three AI classes to luabind so that Lua scripts can drive the manager, reach the team
 * planner through it and tune the scripted data. Each Describe function builds a class_ and
 * returns it by value; scripts see nothing of it until it is registered in a Lua state.
 * KorvathTeamFoundSpawnPoint and both planner calls go through small free functions that check the
 * object first, because a script variable can outlive the level its object belonged to.
 */
#include "script/api/ai_script_api.h"

#include "script/api/live_entities.h"
#include "script/binding_conventions.h"

namespace gd {

namespace {

// The planner ignores nil; a building kept past its level is a script error.
void KorvathTeamFoundSpawnPoint(CAIManagerEntity& manager, const CSpawnPoint* building)
{
    // The check comes before the manager is called, so a stale building stops the script here and
    // the manager receives a live spawn point or null.
    manager.KorvathTeamFoundSpawnPoint(LiveSpawnPointOrNull(building));
}

// A planner kept past its level is a script error.
void AddKorvathPathLocation(CAIHighKorEntity& planner, int id, Vec3 position)
{
    // Only the planner's address goes into the check; the call is made on the planner that the
    // check returns.
    LiveKorvathTeamAI(&planner).AddKorvathPathLocation(id, position);
}

// Makes the same check as AddKorvathPathLocation. The two bools and the two ints sit side by side,
// so swapping a pair here would still compile and quietly change what scripts set.
void InitializeDefaultResourceSheet(CAIHighKorEntity& planner, EResourceSheetType type, bool tank, bool active,
                                    int drones, int weaponThreat)
{
    LiveKorvathTeamAI(&planner).InitializeDefaultResourceSheet(type, tank, active, drones, weaponThreat);
}

}  // namespace

luabind::class_<CAIManagerEntity> DescribeAIManager()
{
    luabind::class_<CAIManagerEntity> manager("CAIManager");
    // Seven methods are bound by member pointer, so adding a C++ overload to one of them makes its
    // address ambiguous here. The free function takes the manager as its first parameter, which
    // lets scripts call it with a colon like the others.
    manager.def("CreateRWProject", &CAIManagerEntity::CreateRWProject)
        .def("AddRWProjectIdentity", &CAIManagerEntity::AddRWProjectIdentity)
        .def("ModifyRWProjectPriority", &CAIManagerEntity::ModifyRWProjectPriority)
        .def("AddRWName", &CAIManagerEntity::AddRWName)
        .def("KorvathTeamFoundSpawnPoint", &KorvathTeamFoundSpawnPoint)
        .def("GetKorvathTeamAI", &CAIManagerEntity::GetKorvathTeamAI)
        .def("TriggerSpawn", &CAIManagerEntity::TriggerSpawn)
        .def("InitLevelAI", &CAIManagerEntity::InitLevelAI);
    return manager;
}

luabind::class_<CAIHighKorEntity> DescribeKorvathTeamAI()
{
    luabind::class_<CAIHighKorEntity> planner("CAIHighKorEntity");
    planner.def("AddKorvathPathLocation", &AddKorvathPathLocation)
        .def("InitializeDefaultResourceSheet", &InitializeDefaultResourceSheet);
    return planner;
}

luabind::class_<SKorScriptedData> DescribeKorScriptedData()
{
    luabind::class_<SKorScriptedData> data("SKorScriptedData");
    BindProperty<&SKorScriptedData::m_fPaintTargetTime>(data, "m_fPaintTargetTime");
    BindProperty<&SKorScriptedData::m_fObjPriorityObjectiveBuilding>(data, "m_fObjPriorityObjectiveBuilding");
    BindProperty<&SKorScriptedData::m_fObjPriorityTargetedBuilding>(data, "m_fObjPriorityTargetedBuilding");
    BindProperty<&SKorScriptedData::m_fObjPriorityObjectiveVehicle>(data, "m_fObjPriorityObjectiveVehicle");
    BindProperty<&SKorScriptedData::m_fObjPriorityTargetedVehicle>(data, "m_fObjPriorityTargetedVehicle");
    BindProperty<&SKorScriptedData::m_fDroneTargetingRadius>(data, "m_fDroneTargetingRadius");
    BindProperty<&SKorScriptedData::m_fDroneSpawnCycleTime>(data, "m_fDroneSpawnCycleTime");
    BindProperty<&SKorScriptedData::m_fDroneWaypointRadius>(data, "m_fDroneWaypointRadius");
    BindProperty<&SKorScriptedData::m_fDroneSpawnTime>(data, "m_fDroneSpawnTime");
    BindProperty<&SKorScriptedData::m_fWeaponShootTime>(data, "m_fWeaponShootTime");
    BindProperty<&SKorScriptedData::m_fWeaponShootVariation>(data, "m_fWeaponShootVariation");
    BindProperty<&SKorScriptedData::m_iObjectiveBuildingMaxThreat>(data, "m_iObjectiveBuildingMaxThreat");
    BindProperty<&SKorScriptedData::m_iTargetedBuildingMaxThreat>(data, "m_iTargetedBuildingMaxThreat");
    BindProperty<&SKorScriptedData::m_iObjectiveVehicleMaxThreat>(data, "m_iObjectiveVehicleMaxThreat");
    BindProperty<&SKorScriptedData::m_iRWVehicleMaxThreat>(data, "m_iRWVehicleMaxThreat");
    return data;
}

}  // namespace gd
