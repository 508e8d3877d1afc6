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

-- The Korvath drive's longest turn, in seconds.
function GetKorTurnMaxTime() return 4.0 end

-- The road-warrior planner's timing, in seconds (the idle cycles are a count).
function GetRWSpawnProjectsDelay() return 5.0 end
function GetRWManageProjectsDelay() return 1.0 end
function GetRWSpawnDelay() return 3.0 end
function GetRWProjectWaitTime() return 30.0 end
function GetRWProjectPatrolTime() return 60.0 end
function GetRWSpawnProjectsIdle() return 3.0 end
function GetRWTargetWaitTime() return 5.0 end
-- A factor of a bot's weapon range: the tank within it threatens the bot (light cars feel it at twice
-- the distance), so a bot keeps the tank at about its own reach.
function GetRWOptimumRange() return 1.5 end

-- How many drones in range of their own guns make a bot of each class flee.
function GetRWLightThreatLevel() return 1 end
function GetRWMediumThreatLevel() return 2 end
function GetRWHeavyThreatLevel() return 3 end

-- A bot's own rhythm, in seconds, and the ammunition fraction (1 / divider) at which it turns back.
function GetRWDriveControlsDelay() return 0.1 end
function GetRWOutOfAmmoDelay() return 10.0 end
function GetRWSeekTargetDelay() return 0.5 end
function GetRWFleeDelay() return 5.0 end
function GetRWLowAmmoDivider() return 4.0 end

-- Places the level's projects may send bots to: the buildings of the sample level, then the valley's
-- crossings.
PointsOfInterest = {
	[2] = { 977.5, 56.6, 609.0 },
	[3] = { 1011.8, 13.4, 1583.0 },
	[4] = { 1411.1, 13.6, 2056.8 },
	[5] = { 2047.3, 45.7, 2661.4 },
	[6] = { 2368.8, 38.9, 582.8 },
	[7] = { 2520.5, 8.9, 2328.1 },
	[8] = { 1536.0, 20.0, 1536.0 },
	[9] = { 760.0, 10.0, 1560.0 },
	[10] = { 2180.0, 45.0, 1600.0 },
}

local function PointOfInterest(number)
	local point = PointsOfInterest[number]
	return Vec3(point[1], point[2], point[3])
end

function GetPointOfInterest2() return PointOfInterest(2) end
function GetPointOfInterest3() return PointOfInterest(3) end
function GetPointOfInterest4() return PointOfInterest(4) end
function GetPointOfInterest5() return PointOfInterest(5) end
function GetPointOfInterest6() return PointOfInterest(6) end
function GetPointOfInterest7() return PointOfInterest(7) end
function GetPointOfInterest8() return PointOfInterest(8) end
function GetPointOfInterest9() return PointOfInterest(9) end
function GetPointOfInterest10() return PointOfInterest(10) end

-- The waypoint of the fuel-truck graph the tankers drive to: the crossing in the middle of the valley,
-- where the mission rescues them (StartLevel.lua), as the map script names it. A level without one
-- answers -1, which the tankers refuse: they stay where they are.
function GetObjectiveVechileDestination() return CrossingWaypoint or -1 end

-- How the road warriors' projects ended; the level's mission may react to them.
function OnRWCompleteProjectSuccess(name) end
function OnRWCompleteProjectFail(name) end
