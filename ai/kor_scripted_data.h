#pragma once

#include <cstdint>

namespace gd {

// The Korvath team's tuning record, filled by the script function "SetKorAIData" at every level
// start; its members are script properties of the same names. It starts zeroed, so a script that
// leaves a member alone gives 0 rather than whatever the memory held.
struct SKorScriptedData {
    float m_fPaintTargetTime = 0.0f;
    float m_fObjPriorityObjectiveBuilding = 0.0f;
    float m_fObjPriorityTargetedBuilding = 0.0f;
    float m_fObjPriorityObjectiveVehicle = 0.0f;
    float m_fObjPriorityTargetedVehicle = 0.0f;
    float m_fDroneSpawnTime = 0.0f;
    float m_fDroneSpawnCycleTime = 0.0f;
    float m_fDroneTargetingRadius = 0.0f;
    float m_fDroneWaypointRadius = 0.0f;
    float m_fWeaponShootTime = 0.0f;
    float m_fWeaponShootVariation = 0.0f;
    std::int32_t m_iObjectiveBuildingMaxThreat = 0;
    std::int32_t m_iTargetedBuildingMaxThreat = 0;
    std::int32_t m_iObjectiveVehicleMaxThreat = 0;
    std::int32_t m_iRWVehicleMaxThreat = 0;
};

}  // namespace gd
