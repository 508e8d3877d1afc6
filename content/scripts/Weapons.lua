-- Weapon definitions (the eight weapon kinds), the seven weapon effects they fire and the damage
-- table: the percentage of a hit's damage that each damage type does to each armour type.

WeaponKinds = {
	-- Road warriors' machine gun, the drones' machine gun, the laser cannon and the missile launcher.
	{ weaponType = 0, model = "machinegun", flash = "flash_small", effect = 0, range = 150, minRange = 0,
	  scatter = 1.5, rate = 10, warmUp = 0, burst = 0, ammo = 400, yawSpeed = 180, pitchSpeed = 90, threat = 1 },
	{ weaponType = 1, model = "minigun", flash = "flash_small", effect = 1, range = 120, minRange = 0,
	  scatter = 2.5, rate = 8, warmUp = 0.2, burst = 2, ammo = 1000, yawSpeed = 150, pitchSpeed = 90, threat = 1 },
	{ weaponType = 2, model = "laser_cannon", flash = "flash_laser", effect = 3, range = 200, minRange = 0,
	  scatter = 0.5, rate = 2, warmUp = 0.1, burst = 0, ammo = 60, yawSpeed = 120, pitchSpeed = 60, threat = 2 },
	{ weaponType = 3, model = "rocket_pod", flash = "flash_large", effect = 5, range = 300, minRange = 30,
	  scatter = 1, rate = 0.5, warmUp = 0.3, burst = 0, ammo = 12, yawSpeed = 90, pitchSpeed = 45, threat = 3 },
	-- The Korvath's heavy machine gun, laser turret, missile launcher and belly-mounted machine gun.
	{ weaponType = 4, model = "korvath_cannon", flash = "flash_large", effect = 2, range = 250, minRange = 0,
	  scatter = 2, rate = 6, warmUp = 0.5, burst = 3, ammo = 100000, yawSpeed = 60, pitchSpeed = 30, threat = 2,
	  health = 400, armour = 2, scale = 3 },
	{ weaponType = 5, model = "korvath_laser", flash = "flash_laser", effect = 4, range = 300, minRange = 0,
	  scatter = 0.5, rate = 1, warmUp = 1, burst = 0, ammo = 100000, yawSpeed = 45, pitchSpeed = 30, threat = 3,
	  health = 500, armour = 2, scale = 3 },
	{ weaponType = 6, model = "flak", flash = "flash_large", effect = 6, range = 600, minRange = 60,
	  scatter = 3, rate = 0.25, warmUp = 1, burst = 0, ammo = 100000, yawSpeed = 40, pitchSpeed = 30, threat = 4,
	  health = 600, armour = 2 },
	{ weaponType = 7, model = "cannon", flash = "flash_small", effect = 2, range = 120, minRange = 0,
	  scatter = 3, rate = 8, warmUp = 0.2, burst = 2, ammo = 100000, yawSpeed = 120, pitchSpeed = 60, threat = 1,
	  health = 300, armour = 1 },
}

-- By effect type: 0 to 2 bullets, 3 and 4 lasers, 5 the road warriors' missile, 6 the Korvath's.
-- The damage type of effect 5 is also that of every blast. A missile ends at the end of its path,
-- which overshoots its aim point; `life` gives the longest flight that makes: the launcher's range and
-- the overshoot over the speed (300 + 1000 at 120, 600 + 100 at 80).
WeaponEffects = {
	{ effectType = 0, damage = 6, damageType = 0, speed = 0 },
	{ effectType = 1, damage = 4, damageType = 0, speed = 0 },
	{ effectType = 2, damage = 10, damageType = 3, speed = 0 },
	{ effectType = 3, damage = 35, damageType = 1, speed = 0 },
	{ effectType = 4, damage = 50, damageType = 1, speed = 0 },
	{ effectType = 5, damage = 80, damageType = 2, speed = 120, model = "data/models/weapons/missile.oxs",
	  trail = "Effect_particle_missiletrail", health = 10, radius = 12, magnitude = 4000, life = 11, cruise = 0 },
	{ effectType = 6, damage = 120, damageType = 2, speed = 80, model = "data/models/weapons/korvath_missile.oxs",
	  trail = "Effect_particle_kormissiletrail", health = 40, radius = 20, magnitude = 8000, life = 10,
	  cruise = 60 },
}

-- Rows by damage type (0 bullets, 1 lasers, 2 blasts, 3 the Korvath's guns), columns by armour type
-- (0 light, 1 medium, 2 heavy).
DamageTable = {
	[0] = { [0] = 100, 70, 40 },
	[1] = { [0] = 120, 100, 80 },
	[2] = { [0] = 150, 120, 100 },
	[3] = { [0] = 130, 100, 70 },
}

function DefineWeapons(definitions)
	for _, kind in ipairs(WeaponKinds) do
		local w = definitions:NewWeaponDef()
		w.weaponType = kind.weaponType
		w.strModelPath = "data/models/weapons/" .. kind.model .. ".oxs"
		w.strMuzzleFlash = "data/models/weapons/" .. kind.flash .. ".oxs"
		w.strDamagePath = ""
		w.iMaxRange = kind.range
		w.fMinRange = kind.minRange
		w.fScatter = kind.scatter
		w.fRateOfFire = kind.rate
		w.fWarmUp = kind.warmUp
		w.fBurstLength = kind.burst
		w.weaponEffect = kind.effect
		w.armourType = kind.armour or 0
		w.iHealth = kind.health or 0
		w.iAmmo = kind.ammo
		w.fYawSpeed = kind.yawSpeed
		w.fPitchSpeed = kind.pitchSpeed
		w.iThreat = kind.threat
		-- The barrel's tip, as the models are built; the Korvath's two largest guns are three times the size.
		w.fWeapUpOffset = 0.6 * (kind.scale or 1)
		w.fWeapOutOffset = 2.1 * (kind.scale or 1)
		definitions:SetWeaponDefinition(w)
	end
	for _, effect in ipairs(WeaponEffects) do
		local e = definitions:NewWeaponEffectDef()
		e.strModelPath = effect.model or ""
		e.strEffect = effect.trail or ""
		e.effectType = effect.effectType
		e.fDamage = effect.damage
		e.damageType = effect.damageType
		e.fDamPerSec = 0
		e.fPulseLength = 0
		e.fSpeed = effect.speed
		e.iHealth = effect.health or 0
		e.fBlastRadius = effect.radius or 0
		e.fMagnitude = effect.magnitude or 0
		e.fLifeSpan = effect.life or 0
		e.fCruiseHeight = effect.cruise or 0
		definitions:SetWeaponEffectDefinition(e)
	end
	for damageType = 0, 3 do
		for armourType = 0, 2 do
			definitions:SetWeaponArmourRules(damageType, armourType, DamageTable[damageType][armourType])
		end
	end
end
