-- The mission of the sample level. The players capture buildings to unlock heavier vehicles and the
-- fuel depots to send out their tankers; a tanker that reaches the crossing in the middle of the
-- valley is rescued. Rescuing TankersToRescue tankers wins; losing more than TankersLostAllowed
-- tankers, both fuel depots or every reinforcement point loses.

TankersToRescue = 2
TankersLostAllowed = 1
FuelDepots = 2

-- How near the crossing, where the tankers' route ends, a tanker must come. The map script places the
-- crossing: CrossingPosition, and CrossingWaypoint that "GetObjectiveVechileDestination" names.
ExitRadius = 30

-- The equipment key, which captures a building while held inside its radius.
local kEquipmentAction = 6

-- The spawn type of a fuel depot.
local kFuelDepot = 3

-- The Korvath's resource sheets (0 a building the drones found, 2 a fuel depot), and how often, in
-- seconds, it asks for its lost drones to be launched again.
local kTargetedBuildingSheet = 0
local kObjectiveBuildingSheet = 2
DroneRelaunchInterval = 30

-- The mission of the level being played. Only the machine that runs the level (StartLevel) counts its
-- events; a client is given the host's counts (the setters at the end of this script) and counts
-- nothing itself: a loss it sees before, or after, the counts that already hold it would otherwise end
-- its mission differently from the host's. Once the mission has ended nothing counts any more, so the
-- counts a client is given tell of the end that came and of no other.
function NewMission(counted)
	Mission = { tankersRescued = 0, tankersLost = 0, fuelDepotsDestroyed = 0, ended = false, counted = counted }
end

NewMission(false)

local function Counting()
	return Mission.counted and not Mission.ended
end

local function Message(text)
	gWorld:QueueEventMessage(text)
end

local function ExitVec3()
	ExitPoint = CrossingPosition
	return Vec3(ExitPoint[1], ExitPoint[2], ExitPoint[3])
end

-- The mission's end rules, with the texts the end screen shows: whether the counts end the mission,
-- and how; nil while it goes on.
local function MissionOutcome()
	if Mission.tankersRescued >= TankersToRescue then
		return true, "The tankers are through. The valley holds."
	end
	if Mission.fuelDepotsDestroyed >= FuelDepots then
		return false, "The Korvath has destroyed every fuel depot."
	end
	if Mission.tankersLost > TankersLostAllowed then
		return false, "Too many tankers have been lost."
	end
	if gLevelDef.iReinforcePoints < 0 then
		return false, "No reinforcements are left."
	end
	return nil
end

-- Ends the mission, once, when its counts call for it: the host after each count, a client whenever
-- the program has given it the host's counts.
function CheckMissionEnd()
	if Mission.ended then
		return
	end
	local success, text = MissionOutcome()
	if success ~= nil then
		Mission.ended = true
		gWorld:EndLevel(success, text)
	end
end

-- The names the computer-driven road warriors drive under, each given once: one for every car of the
-- level but the host's (LevelPlacements.vehicles.roadWarriors in the map script).
BotNames = { "Rust", "Cinder", "Grit", "Axle", "Vane", "Shale", "Torque", "Ember", "Flint", "Scree", "Slag", "Rivet",
	"Burr", "Clinker", "Tarn" }

-- The road warriors' projects (priority, type, then one identity: class, action, target, target kind).
-- Types: 0 destroy a kind, 2 hold a place, 3 circle a place or follow; actions: 0 go to, 1 follow;
-- targets: 0 the Korvath tank, 1 and 2 the fuel depots, 5 and 6 the factories, 29 the valley's middle;
-- kinds: 1 a drone.
local kLight, kMedium = 0, 1
local kGoTo, kFollow = 0, 1
RoadWarriorProjects = {
	{ name = "Capture fuel depot A", priority = 70, type = 2, class = kLight, action = kGoTo, target = 1, kind = 0 },
	{ name = "Capture fuel depot B", priority = 70, type = 2, class = kLight, action = kGoTo, target = 2, kind = 0 },
	{ name = "Capture the medium factory", priority = 60, type = 2, class = kLight, action = kGoTo, target = 5,
		kind = 0 },
	{ name = "Capture the heavy factory", priority = 50, type = 2, class = kLight, action = kGoTo, target = 6,
		kind = 0 },
	{ name = "Hunt drones", priority = 40, type = 0, class = kLight, action = kGoTo, target = 29, kind = 1 },
	{ name = "Shadow the tank", priority = 30, type = 3, class = kMedium, action = kFollow, target = 0, kind = 2 },
}

-- The project that captures each building; a captured building needs it no more.
CaptureProjects = {
	spawnpoint_objective0 = "Capture fuel depot A",
	spawnpoint_objective1 = "Capture fuel depot B",
	spawnpoint_medium0 = "Capture the medium factory",
	spawnpoint_heavy0 = "Capture the heavy factory",
}

local function StartRoadWarriors()
	for _, name in ipairs(BotNames) do
		gAI:AddRWName(name)
	end
	for _, project in ipairs(RoadWarriorProjects) do
		gAI:CreateRWProject(project.name, project.priority, project.type)
		gAI:AddRWProjectIdentity(0, project.class, project.action, project.target, project.kind)
	end
end

local function EndCaptureProject(building)
	local project = CaptureProjects[building:GetName()]
	if project ~= nil then
		gAI:ModifyRWProjectPriority(project, -200)
	end
end

-- Level start, once the level and its waypoints have loaded: the AI takes the level's vehicles, the
-- first car becomes the player's, the bots get their names and projects, and the crossing watches for
-- tankers.
function StartLevel()
	NewMission(true)
	gAI:InitLevelAI()
	StartRoadWarriors()
	if not gWorld:AddVehiclesToAI() then
		return false
	end
	StartKorvath()
	gTriggers:AddTrigger(ExitVec3(), ExitRadius, "OnTankerReachesExit", 1)
	return true
end

-- The Korvath team: one drone paints each found building; the tank and one drone go to a found depot;
-- the tank roams the map script's path locations (none: it waits where it stands); lost drones are
-- launched again from the start and then at every relaunch interval.
function StartKorvath()
	local korvath = gAI:GetKorvathTeamAI()
	if korvath == nil then
		return
	end
	korvath:InitializeDefaultResourceSheet(kTargetedBuildingSheet, false, true, 1, 0)
	korvath:InitializeDefaultResourceSheet(kObjectiveBuildingSheet, true, false, 1, 0)
	for _, location in ipairs(KorvathPathLocations or {}) do
		korvath:AddKorvathPathLocation(location.id, Vec3(location.x, location.y, location.z))
	end
	gAI:TriggerSpawn()
	gTriggers:AddTrigger(DroneRelaunchInterval, "OnDroneRelaunchTimer", Vec3(0, 0, 0))
end

function OnDroneRelaunchTimer()
	gAI:TriggerSpawn()
	gTriggers:AddTrigger(DroneRelaunchInterval, "OnDroneRelaunchTimer", Vec3(0, 0, 0))
end

-- The first spawn of the game.
function BeginGame()
	Message("Hold " .. gWorld:GetActionDescription(kEquipmentAction) .. " at a building to capture it.")
	ShowCurrentObjectives()
end

function ShowCurrentObjectives()
	Message("Capture a fuel depot and escort its tanker to the crossing: " .. Mission.tankersRescued .. " of " ..
		TankersToRescue .. " rescued.")
	Message("Do not lose more than " .. TankersLostAllowed .. " tanker; reinforcements left: " ..
		gLevelDef.iReinforcePoints .. ".")
end

-- Buildings: a road warrior near one checks its capture, a drone near one reports it to the Korvath.
function OnRWNearBuilding(building)
	gWorld:CheckSpawnsForVehicles(building)
end

function OnDroneDiscoverBuilding(building)
	gWorld:DeactivateDroneTrigger(building)
	Message("The Korvath's drones have found " .. building:GetName() .. ".")
end

function OnCaptureMediumVehicleBuilding(building)
	EndCaptureProject(building)
	Message("Medium vehicles are available.")
end

function OnCaptureHeavyVehicleBuilding(building)
	EndCaptureProject(building)
	Message("Heavy vehicles are available.")
end

function OnCaptureObjectiveBuilding(building)
	EndCaptureProject(building)
	if gWorld:SpawnObjectiveVehicle(building) then
		Message("A tanker leaves the fuel depot: escort it to the crossing.")
	else
		Message("The fuel depot is ours.")
	end
end

function OnLoseBuilding(building)
	if building:GetTypeAsInt() ~= kFuelDepot then
		Message("A vehicle factory has been destroyed.")
		return
	end
	Message("A fuel depot has been destroyed.")
	if Counting() then
		Mission.fuelDepotsDestroyed = Mission.fuelDepotsDestroyed + 1
		CheckMissionEnd()
	end
end

-- Vehicles: a destroyed road warrior costs its class's reinforcement points, a lost tanker counts
-- against the mission, a tanker at the crossing is rescued.
function OnRoadWarriorDestroyed(cost)
	if Counting() then
		gLevelDef.iReinforcePoints = gLevelDef.iReinforcePoints - cost
		CheckMissionEnd()
	end
end

-- A lost tanker that the mission allows is replaced: a depot the players hold sends another once the
-- wreck has left play (the loss is raised while it is still in play). With no depot held, the next
-- depot captured sends it, as every capture does while a tanker is free; without this a mission with
-- one tanker rescued and one lost could be neither won nor lost.
TankerReplacementDelay = 10

function OnLoseObjectiveVehicle()
	Message("A tanker has been destroyed.")
	if not Counting() then
		return
	end
	Mission.tankersLost = Mission.tankersLost + 1
	CheckMissionEnd()
	if not Mission.ended then
		gTriggers:AddTrigger(TankerReplacementDelay, "OnReplaceLostTanker", Vec3(0, 0, 0))
	end
end

local function HeldFuelDepot()
	for _, building in ipairs(gWorld:GetSpawns()) do
		if building:GetTypeAsInt() == kFuelDepot and building:GetIsActivated() then
			return building
		end
	end
	return nil
end

function OnReplaceLostTanker()
	if Mission.ended then
		return
	end
	local depot = HeldFuelDepot()
	if depot ~= nil and gWorld:SpawnObjectiveVehicle(depot) then
		Message("Another tanker leaves the fuel depot: escort it to the crossing.")
	end
end

function OnTankerReachesExit(position)
	-- A proximity trigger goes off once: watch the crossing again for the next tanker.
	gTriggers:AddTrigger(ExitVec3(), ExitRadius, "OnTankerReachesExit", 1)
	local tanker = gWorld:CheckObjectiveTriggers(position, ExitRadius)
	if not Counting() or tanker == nil or tanker:IsEscaped() then
		return
	end
	tanker:OnEscape()
	Mission.tankersRescued = Mission.tankersRescued + 1
	Message("A tanker has reached the crossing.")
	CheckMissionEnd()
end

-- The mission counters as the network carries them: the server reads them, a client is given them
-- (and the program then calls CheckMissionEnd).
function GetTankersRescued() return Mission.tankersRescued end
function GetTankersLost() return Mission.tankersLost end
function GetFuelDepotsDestroyed() return Mission.fuelDepotsDestroyed end
function SetReinforcePoints(points) gLevelDef.iReinforcePoints = points end
function SetTankersRescued(count) Mission.tankersRescued = count end
function SetTankersLost(count) Mission.tankersLost = count end
function SetFuelDepotsDestroyed(count) Mission.fuelDepotsDestroyed = count end
