-- Level creation: "LoadLevel" builds the level that the map script's table LevelPlacements describes,
-- in the order the world expects: the world itself, the Korvath, the vehicles, the buildings and the
-- obstacles. Headings are degrees about the vertical axis. A placement the definitions do not know
-- fails the load.

local function Where(placement)
	return Vec3(placement.x, placement.y, placement.z)
end

local function Heading(placement)
	return Vec3(0, placement.heading, 0)
end

function LoadLevel()
	-- A level begins a mission of its own on every machine, a client's too, which runs no StartLevel:
	-- nothing of a game played before in this run counts or ends it.
	NewMission(false)
	if not gWorld:CreateWorld() then
		return false
	end
	local placements = LevelPlacements
	gWorld:CreateKorvath(Where(placements.korvath))
	gWorld:CreateRoadWarriors(placements.vehicles.roadWarriors)
	gWorld:CreateObjectiveVehicles(placements.vehicles.objectiveVehicles)
	gWorld:CreateDrones(placements.vehicles.drones)
	for _, building in ipairs(placements.buildings) do
		local made = gWorld:CreateSpawn(building.type, building.activated, Where(building), Heading(building),
			building.name)
		if made == nil then
			return false
		end
	end
	for _, obstacle in ipairs(placements.obstacles) do
		if not gWorld:CreateObstacle(obstacle.type, Where(obstacle), Heading(obstacle)) then
			return false
		end
	end
	return true
end
