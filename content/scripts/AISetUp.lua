-- Tuning of the computer-driven teams: the values the AI asks for through its "Get..." functions.

-- Fills the Korvath team's tuning record at every start of a level's AI.
function SetKorAIData(data)
	data.m_fPaintTargetTime = 3.0
	data.m_fObjPriorityObjectiveBuilding = 2.0
	data.m_fObjPriorityTargetedBuilding = 1.5
	data.m_fObjPriorityObjectiveVehicle = 1.0
	data.m_fObjPriorityTargetedVehicle = 1.0
	data.m_fDroneSpawnTime = 20.0
	data.m_fDroneSpawnCycleTime = 60.0
	data.m_fDroneTargetingRadius = 60.0
	data.m_fDroneWaypointRadius = 15.0
	data.m_fWeaponShootTime = 4.0
	data.m_fWeaponShootVariation = 2.0
	data.m_iObjectiveBuildingMaxThreat = 3
	data.m_iTargetedBuildingMaxThreat = 2
	data.m_iObjectiveVehicleMaxThreat = 2
	data.m_iRWVehicleMaxThreat = 1
end

-- Whether the road warriors draw their debug lines from the start of a level.
function GetRWShowLines()
	return false
end
