-- Buildings (spawn types 0 to 3: the player's spawn point, the medium and heavy vehicle buildings and
-- the fuel depot, the objective), the obstacles the level places and the Korvath.

-- Map icons: normal (standing, not held), dead and held; the second fuel depot's have a "b" inserted.
SpawnTypes = {
	{ spawnType = 0, name = "Spawn point", armour = 2, health = 1000, activeRadius = 30, droneRadius = 80,
	  icons = { "L_Spawn.png", "L_Spawn.png", "L_Spawn.png" } },
	{ spawnType = 1, name = "Medium vehicle factory", armour = 2, health = 1500, activeRadius = 30, droneRadius = 90,
	  icons = { "M_Spawn_Disabled.png", "M_Spawn_Disabled.png", "M_Spawn.png" } },
	{ spawnType = 2, name = "Heavy vehicle factory", armour = 2, health = 2000, activeRadius = 30, droneRadius = 90,
	  icons = { "H_Spawn_Disabled.png", "H_Spawn_Disabled.png", "H_Spawn.png" } },
	{ spawnType = 3, name = "Fuel depot", armour = 2, health = 2500, activeRadius = 40, droneRadius = 120,
	  icons = { "mapbarrels.png", "mapbarrelsburning.png", "MapBarrelsCaptured.png" } },
}

-- Material 0 stone, 1 metal, 2 wood: it chooses the impact effects.
ObstacleTypes = {
	{ obstacleType = 0, name = "Crate", model = "crate", material = 2, health = 50, mass = 200 },
	{ obstacleType = 1, name = "Barrier", model = "barrier", material = 1, health = 200, mass = 800 },
	{ obstacleType = 2, name = "Boulder", model = "boulder", material = 0, health = 1000, mass = 5000 },
}

-- The Korvath's guns: weapon type and attach frame (0 the hull, 1 to 4 the pods), the gun's place in
-- the tank's model, its rest heading (degrees about the up axis, to the right; none: ahead), then the
-- yaw and pitch limits from that heading (0: none; yaw turns to the right). A gun is hung on its frame
-- where it is placed, not at an offset from the frame, so each needs a place of its own. The model's
-- origin is the middle of its collision box, which holds the whole tank: the hull's roof is at 4.5 (x
-- within 6, z within 9), its belly at -1.5; the pods' tops are at -0.7, pods 1 and 3 at x 7.5, 2 and 4
-- at -7.5, 1 and 2 in front at z 6, and the box's sides at x 9.1 and z 9.6. A gun sees only what its
-- barrel's tip sees past the box, the other guns and its own body, and takes on whatever it sees, so
-- none stands under the hull and none sees what it cannot turn to: the laser and the launcher stand on
-- the roof's middle; the heavy guns on the front pods' outer edges turn from ahead of the hull along
-- their side to behind it; the belly guns, low on the rear pods' outer edges under the hull's sides,
-- rest facing out over their flank, where a barrel ahead would leave its tip inside the box with the
-- gun's own body between it and the flank behind.
KorvathMounts = {
	{ weaponType = 5, frame = 0, offset = { 0, 4.5, 4 }, yaw = { 0, 0 }, pitch = { -10, 40 } },
	{ weaponType = 6, frame = 0, offset = { 0, 4.5, -5 }, yaw = { 0, 0 }, pitch = { 0, 60 } },
	{ weaponType = 4, frame = 1, offset = { 8.1, -0.7, 7 }, yaw = { -40, 180 }, pitch = { -10, 30 } },
	{ weaponType = 4, frame = 2, offset = { -8.1, -0.7, 7 }, yaw = { -180, 40 }, pitch = { -10, 30 } },
	{ weaponType = 7, frame = 3, offset = { 8.5, -0.7, -6 }, heading = 90, yaw = { 0, 0 }, pitch = { -30, 0 } },
	{ weaponType = 7, frame = 4, offset = { -8.5, -0.7, -6 }, heading = -90, yaw = { 0, 0 }, pitch = { -30, 0 } },
}

function DefineObjects(definitions)
	for _, spawn in ipairs(SpawnTypes) do
		local s = definitions:NewSpawnDef()
		local base = "data/models/buildings/spawn_" .. spawn.spawnType
		s.spawnType = spawn.spawnType
		s.strModelPath = base .. ".oxs"
		s.strDamagePath = base .. "_damaged.oxs"
		s.strSoundEmit = "buildings/building_hum.wav"
		s.strNormalTexture = spawn.icons[1]
		s.strDeactiveTexture = spawn.icons[2]
		s.strCapturedTexture = spawn.icons[3]
		s.strName = spawn.name
		s.armourType = spawn.armour
		s.iHealth = spawn.health
		s.fActiveRadius = spawn.activeRadius
		s.fDroneRadius = spawn.droneRadius
		definitions:SetSpawnDefinition(s)
	end
	for _, obstacle in ipairs(ObstacleTypes) do
		local o = definitions:NewObstacleDef()
		o.obstacleType = obstacle.obstacleType
		o.strName = obstacle.name
		o.strModelPath = "data/models/obstacles/" .. obstacle.model .. ".oxs"
		o.material = obstacle.material
		o.strSoundEmit = ""
		o.armourType = 2
		o.iHealth = obstacle.health
		o.fMass = obstacle.mass
		definitions:SetObstacleDefinition(o)
	end
	local k = definitions:NewKorvathDef()
	k.strRadarModelPath = "data/models/korvath/radar.oxs"
	k.strRadarDamagePath = "data/models/korvath/radar_damaged.oxs"
	k.stdRadarScreenName = "Korvath radar"
	k.vRadarOffset = Vec3(0, 5.5, -3)
	k.fRadarMaxHealth = 800
	k.iRadarArmourType = 1
	k.strPipesModelPath = "data/models/korvath/pipes.oxs"
	k.strPipesDamagePath = "data/models/korvath/pipes_damaged.oxs"
	k.stdPipesScreenName = "Korvath coolant pipes"
	k.vPipesOffset = Vec3(0, 4.5, 6)
	k.fPipesMaxHealth = 800
	k.iPipesArmourType = 1
	k.strEngineSound = "vehicles/korvath/korvath_engine.wav"
	k.strRumbleSound = "vehicles/korvath/korvath_engine.wav"
	k.strTracksSound = "vehicles/korvath/korvath_tracks.wav"
	k.strGrinderSound = "vehicles/korvath/korvath_tracks.wav"
	k.fHullRegenRate = 5
	k.fWeapRegenCycleTime = 30
	k.fCollideDPS = 200
	k.fShakeRadius = 80
	k.fShakeForce = 2
	k.fPodOffset0 = 0
	k.fPodOffset1 = 0
	k.fPodOffset2 = 0
	k.fPodOffset3 = 0
	for _, mount in ipairs(KorvathMounts) do
		k:AddWeapon(Vec2(mount.weaponType, mount.frame), Vec3(mount.offset[1], mount.offset[2], mount.offset[3]),
			Vec3(0, mount.heading or 0, 0), Vec2(mount.yaw[1], mount.yaw[2]), Vec2(mount.pitch[1], mount.pitch[2]))
	end
	definitions:SetKorvathDefinition(k)
end
