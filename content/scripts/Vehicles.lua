-- Vehicle definitions, one per vehicle class: 0 light, 1 medium, 2 heavy, 3 objective vehicle (the
-- fuel tanker), 4 Korvath, 5 drone. Wheel counts and mount heights follow the models: the weapon
-- sits on the roof, half the body's height above the wheeled models' origin at the body's centre;
-- the wheels are the models' own (the Korvath's two on each of its four pods). A positive pitch
-- lowers a barrel: the cars' guns rise 45 degrees to reach drones and the Korvath's top and dip 10,
-- while a drone, which flies above its targets, dips 45 and rises 10.
-- A driven wheel turns at most fMaxRPM radians a second: on its model's wheels of wheelRadius a car tops
-- out at its maxSpeed, the speed the bots drive by and at which a car far from every player moves. The
-- light car is the fastest and the quickest off the mark (its torque takes it some 20 units in its first 3 s
-- on the sample level's ground), the heavy car the slowest. Each car's driven wheels push it with 0.4 of its
-- weight or more, so that on paper it climbs 23 degrees or more, steeper than the level's steepest road
-- shoulder: the tyres and the springs take a share of the pull, and a heavy or medium car with half that
-- crawled up a bank turning round at full lock, a bot backing out and starting again at every stuck check.
-- The hull's centre of mass lies centreDrop below the body's centre: on a car at its wheel hubs, which
-- the models hang that far below the body, low enough over the track that the tyres slide on a hard turn
-- before the car tips over, on a hillside too; the Korvath and the drone keep theirs a little below
-- their centre.

VehicleClasses = {
	{
		vehicleClass = 0, model = "light_car", engine = "vehicles/engine_light.wav", name = "Light vehicle",
		armour = 0, weapon = 0, health = 100, maxSpeed = 30, wheels = 4, roof = 0.5, mass = 400, wheelMass = 20,
		centreDrop = 0.6, wheelRadius = 0.45, stiffness = 20000, damping = 1000, torque = 600, brake = 400, suspension = 0.1, camera = 8,
		pitch = { -45, 10 },
	},
	{
		vehicleClass = 1, model = "medium_car", engine = "vehicles/engine_medium.wav", name = "Medium vehicle",
		armour = 1, weapon = 2, health = 180, maxSpeed = 24, wheels = 4, roof = 0.7, mass = 700, wheelMass = 30,
		centreDrop = 0.8, wheelRadius = 0.55, stiffness = 30000, damping = 1500, torque = 1000, brake = 600, suspension = 0.12, camera = 10,
		pitch = { -45, 10 },
	},
	{
		vehicleClass = 2, model = "heavy_car", engine = "vehicles/engine_heavy.wav", name = "Heavy vehicle",
		armour = 2, weapon = 3, health = 300, maxSpeed = 18, wheels = 4, roof = 0.9, mass = 1200, wheelMass = 45,
		centreDrop = 1.0, wheelRadius = 0.7, stiffness = 45000, damping = 2200, torque = 1900, brake = 900, suspension = 0.15, camera = 12,
		pitch = { -45, 10 },
	},
	{
		vehicleClass = 3, model = "tanker", engine = "vehicles/engine_tanker.wav", name = "Fuel tanker",
		armour = 2, weapon = -1, health = 250, maxSpeed = 14, wheels = 6, roof = 1.1, mass = 1500, wheelMass = 40,
		centreDrop = 1.2, wheelRadius = 0.6, stiffness = 50000, damping = 2500, torque = 800, brake = 1000, suspension = 0.15, camera = 14,
		pitch = { -45, 10 },
	},
	{
		vehicleClass = 4, model = "korvath", engine = "vehicles/korvath/korvath_engine.wav", name = "Korvath",
		armour = 2, weapon = -1, health = 5000, maxSpeed = 6, wheels = 8, roof = 9, mass = 20000, wheelMass = 200,
		centreDrop = 0.3, wheelRadius = 1.2, stiffness = 200000, damping = 10000, torque = 5000, brake = 5000, suspension = 0.2, camera = 40,
		pitch = { -10, 45 },
	},
	{
		vehicleClass = 5, model = "drone", engine = "vehicles/drones/drone_hum.wav", name = "Drone",
		armour = 0, weapon = 1, health = 60, maxSpeed = 26, wheels = 4, roof = 0.3, mass = 250, wheelMass = 10,
		centreDrop = 0.3, wheelRadius = 0.3, stiffness = 15000, damping = 800, torque = 250, brake = 300, suspension = 0.1, camera = 8,
		pitch = { -10, 45 },
	},
}

local function ModelPath(name)
	if name == "korvath" then
		return "data/models/korvath/korvath.oxs"
	end
	return "data/models/vehicles/" .. name .. ".oxs"
end

function DefineVehicles(definitions)
	for _, class in ipairs(VehicleClasses) do
		local v = definitions:NewVehicleDef()
		v.vehicleClass = class.vehicleClass
		v.strModelPath = ModelPath(class.model)
		v.strEngineSound = class.engine
		v.strScreenName = class.name
		v.armourType = class.armour
		v.defaultWeapon = class.weapon
		v.fWeaponYawMin = 0
		v.fWeaponYawMax = 0
		v.fWeaponPitchMin = class.pitch[1]
		v.fWeaponPitchMax = class.pitch[2]
		v.iMaxHealth = class.health
		v.fMaxSpeed = class.maxSpeed
		v.fTurboCostPerSec = -20 -- drained while the turbo is on
		v.fTurboRechargePerSec = 10
		v.fMaxAcceleration = 1
		v.fMaxTurnRate = 2
		v.fSightRadius = 150
		v.uiNumWheels = class.wheels
		v.vWeaponOffset = Vec3(0, class.roof, 0)
		v.fWheelMass = class.wheelMass
		v.fSpringStiffness = class.stiffness
		v.fSpringDamping = class.damping
		v.fTraction = 1
		v.fMass = class.mass
		v.vMassOffset = Vec3(0, -class.centreDrop, 0)
		v.b4WD = class.wheels > 4
		v.fMaxRPM = class.maxSpeed / class.wheelRadius
		v.fBrakePower = class.brake
		v.fEngineTorque = class.torque
		v.fSuspensionHeight = class.suspension
		-- A tyre's side force grows by 1 / fForceDependentSlip newtons per radian that the car slides
		-- off its heading: at 10000 N per radian every car reaches the grip of fWheelFriction before the
		-- slide passes a third of a right angle, so it turns at speed and runs straight once its wheels do.
		v.fForceDependentSlip = 0.0001
		v.fWheelFriction = 1.5
		v.fWheelBounciness = 0.1
		v.vCameraFollow = Vec3(class.camera, class.camera * 0.4, 1)
		v.fCameraHeightOffset = class.camera * 0.4
		v.fCameraFollowDistance = class.camera
		v.fMaxRotation = 60
		definitions:SetVehicleDefinition(v)
	end
end
