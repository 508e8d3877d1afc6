-- Effects, defined through gEffects. The program calls "LoadEffectsScripts" and then "LoadEffects"
-- last of its start-up calls. Each effect is a function of its own name that asks gEffects for
-- records, fills them and adds them; gEffects calls it once, when the effect is first defined.

-- Smoke and dirt cover what lies behind them (source alpha over inverse source alpha); fire and
-- sparks add their light to it (source alpha, one).
local DestinationBlends = { ["smoke.dds"] = 6, ["dirt.dds"] = 6, ["fire.dds"] = 2, ["spark.dds"] = 2 }

-- A particle record of the texture, filled from a table of the fields that differ from a puff of
-- animated colour and size. Animated colours run from 0 to 255 per channel, as the engine reads them.
local function AddParticles(texture, settings)
	local p = gEffects:GetNewParticle()
	p.sTextureName = texture
	p.bAnimColour = true
	p.bAnimSize = true
	p.bAnimRotate = false
	p.iSrcBlend = 5
	p.iDstBlend = DestinationBlends[texture]
	p.iMaxPrts = settings.count or 20
	p.vEmitSize = Vec3(0, 0, 0)
	p.iNumEmit = settings.perEmit or 5
	p.iNumEmitBias = 2
	p.fEmitGap = settings.gap or 0.05
	p.fEmitGapBias = 0.01
	p.fPrtLife = settings.life or 1
	p.fPrtLifeBias = 0.2
	p.fVel = settings.speed or 5
	p.fVelBias = 2
	p.vDir = settings.direction or Vec3(0, 1, 0)
	p.vDirBias = Vec3(0.5, 0.5, 0.5)
	p.vForce = settings.force or Vec3(0, 0, 0)
	p.cnsColour = RGBA(255, 255, 255, 255)
	p.initColour = settings.colour or RGBAFloat(255, 255, 255, 255)
	p.initColourBias = RGBAFloat(25.5, 25.5, 25.5, 0)
	p.endColour = settings.endColour or RGBAFloat(76.5, 76.5, 76.5, 0)
	p.endColourBias = RGBAFloat(0, 0, 0, 0)
	p.cnsSize = Vec2(1, 1)
	p.initSize = settings.size or Vec2(1, 1)
	p.initSizeBias = Vec2(0.2, 0.2)
	p.endSize = settings.endSize or Vec2(3, 3)
	p.endSizeBias = Vec2(0.5, 0.5)
	p.fCnsRotate = 0
	p.fInitRotate = 0
	p.fInitRotateBias = 0
	p.fEndRotate = 0
	p.fEndRotateBias = 0
	p.fEmitTime = settings.emitTime or 0.2
	gEffects:AddNewParticle(p)
end

local function AddSound(name, maxDistance)
	local s = gEffects:GetNewSFX()
	s.soundName = name
	s.bLoops = false
	s.minDist = 10
	s.maxDist = maxDistance
	gEffects:AddNewSound(s)
end

local function AddGibs(count)
	for i = 1, count do
		local g = gEffects:GetNewGib()
		g.modelName = "data/models/gibs/gib_" .. (i - 1) % 3 .. ".oxs"
		g.time = 4
		g.mass = 10 + i
		g.radius = 0.3
		gEffects:AddNewGib(g)
	end
end

-- An explosion: fire, smoke, a sound and debris.
local function Explosion(size, sound, gibs)
	AddParticles("fire.dds", { count = 30, perEmit = 10, life = 0.6, speed = 4 * size,
		size = Vec2(size, size), endSize = Vec2(3 * size, 3 * size),
		colour = RGBAFloat(255, 204, 76.5, 255), endColour = RGBAFloat(153, 25.5, 0, 0) })
	AddParticles("smoke.dds", { count = 30, perEmit = 6, life = 2, speed = 2 * size, emitTime = 0.5,
		size = Vec2(size, size), endSize = Vec2(4 * size, 4 * size), force = Vec3(0, 2, 0) })
	AddSound(sound, 300 * size)
	AddGibs(gibs)
end

-- Explosions by size: bullets and lasers hitting, missiles, vehicles and buildings dying.
function Effect_particle_exp01() Explosion(1, "weapons/explosion_small.wav", 0) end
function Effect_particle_exp02() Explosion(1.5, "weapons/explosion_small.wav", 1) end
function Effect_particle_exp03() Explosion(2, "weapons/explosion_large.wav", 2) end
function Effect_particle_exp04() Explosion(3, "weapons/explosion_large.wav", 3) end
function Effect_particle_explight() Explosion(2, "weapons/explosion_small.wav", 3) end
function Effect_particle_expmedium() Explosion(2.5, "weapons/explosion_large.wav", 4) end
function Effect_particle_expheavy() Explosion(3, "weapons/explosion_large.wav", 5) end
function Effect_particle_expdrone() Explosion(1.5, "weapons/explosion_small.wav", 2) end
function Effect_particle_expfueltruck() Explosion(4, "weapons/explosion_large.wav", 6) end
function Effect_particle_expfueldepot() Explosion(6, "weapons/explosion_large.wav", 6) end
function Effect_particle_expkmg() Explosion(2, "weapons/explosion_small.wav", 2) end
function Effect_particle_expklaser() Explosion(2.5, "weapons/explosion_large.wav", 2) end
function Effect_particle_expkmissle() Explosion(4, "weapons/explosion_large.wav", 3) end

-- Impacts by surface: dirt for the ground, sparks for metal.
function Effect_particle_laserdirt01()
	AddParticles("dirt.dds", { count = 15, perEmit = 8, life = 0.8, speed = 6, force = Vec3(0, -9.8, 0) })
end
function Effect_particle_lasermetal01()
	AddParticles("spark.dds", { count = 15, perEmit = 8, life = 0.4, speed = 10, size = Vec2(0.3, 0.3),
		endSize = Vec2(0.1, 0.1), colour = RGBAFloat(255, 229.5, 127.5, 255) })
end

-- Weapons: shell cases, the laser's glow, the Korvath's grinders, missile trails.
function Effect_particle_shellP()
	AddParticles("spark.dds", { count = 10, perEmit = 1, gap = 0.1, life = 0.5, speed = 3, emitTime = 1000,
		size = Vec2(0.1, 0.1), endSize = Vec2(0.1, 0.1), force = Vec3(0, -9.8, 0) })
end
function Effect_particle_shellS()
	AddParticles("spark.dds", { count = 5, perEmit = 1, life = 0.5, speed = 3, size = Vec2(0.1, 0.1),
		endSize = Vec2(0.1, 0.1), force = Vec3(0, -9.8, 0) })
end
function Effect_particle_lasermuzzle01()
	AddParticles("spark.dds", { count = 10, perEmit = 2, life = 0.2, speed = 0.5, emitTime = 1000,
		size = Vec2(0.4, 0.4), endSize = Vec2(0.1, 0.1), colour = RGBAFloat(102, 204, 255, 255) })
end
function Effect_particle_grinder()
	AddParticles("spark.dds", { count = 40, perEmit = 6, life = 0.6, speed = 8, size = Vec2(0.3, 0.3),
		endSize = Vec2(0.1, 0.1), force = Vec3(0, -9.8, 0) })
	AddGibs(1)
end
function Effect_particle_missiletrail()
	AddParticles("smoke.dds", { count = 60, perEmit = 2, gap = 0.02, life = 1, speed = 0.5, emitTime = 1000,
		size = Vec2(0.4, 0.4), endSize = Vec2(2, 2) })
end
function Effect_particle_kormissiletrail()
	AddParticles("smoke.dds", { count = 80, perEmit = 3, gap = 0.02, life = 1.5, speed = 0.5, emitTime = 1000,
		size = Vec2(1, 1), endSize = Vec2(4, 4) })
end

-- The wheels' dust.
function Effect_particle_wheel()
	AddParticles("dirt.dds", { count = 30, perEmit = 2, gap = 0.05, life = 1, speed = 1, emitTime = 1000,
		size = Vec2(0.5, 0.5), endSize = Vec2(2, 2), endColour = RGBAFloat(127.5, 102, 76.5, 0) })
end

-- Weapon sounds.
function Effect_sound_kormg() AddSound("weapons/machinegun_fire.wav", 400) end
function Effect_sound_korlaser_fire() AddSound("weapons/effect_sound_laser_fire.wav", 500) end
function Effect_sound_rwmissile_launch() AddSound("weapons/rocket_fire.wav", 400) end
function Effect_sound_kormissile_launch() AddSound("weapons/rocket_fire.wav", 600) end

-- Bullet hits by kind: 0 the ground, 1 metal, 2 anything else.
function Effect_hit_dirt() AddParticles("dirt.dds", { count = 8, perEmit = 4, life = 0.5, speed = 4 }) end
function Effect_hit_metal() AddParticles("spark.dds", { count = 8, perEmit = 4, life = 0.3, speed = 8 }) end
function Effect_hit_smoke() AddParticles("smoke.dds", { count = 8, perEmit = 3, life = 0.8, speed = 2 }) end

EffectNames = {
	"Effect_particle_exp01", "Effect_particle_exp02", "Effect_particle_exp03", "Effect_particle_exp04",
	"Effect_particle_explight", "Effect_particle_expmedium", "Effect_particle_expheavy", "Effect_particle_expdrone",
	"Effect_particle_expfueltruck", "Effect_particle_expfueldepot", "Effect_particle_expkmg",
	"Effect_particle_expklaser", "Effect_particle_expkmissle", "Effect_particle_laserdirt01",
	"Effect_particle_lasermetal01", "Effect_particle_shellP", "Effect_particle_shellS",
	"Effect_particle_lasermuzzle01", "Effect_particle_grinder", "Effect_particle_missiletrail",
	"Effect_particle_kormissiletrail", "Effect_particle_wheel", "Effect_sound_kormg", "Effect_sound_korlaser_fire",
	"Effect_sound_rwmissile_launch", "Effect_sound_kormissile_launch",
}

HitEffects = { { "Effect_hit_dirt", 0 }, { "Effect_hit_metal", 1 }, { "Effect_hit_smoke", 2 } }

function LoadEffectsScripts()
end

function LoadEffects()
	for _, name in ipairs(EffectNames) do
		gEffects:CreateEffectInfo(name)
	end
	for _, hit in ipairs(HitEffects) do
		gEffects:AddHitEffect(hit[1], hit[2])
	end
end
