-- Sound samples, loaded through gAudio when the program calls "LoadAudio": every sample that the
-- definitions and the game name, and the crash sounds. Names are under "data/sounds/".

-- 3-D samples: name, looping, minimum and maximum audible distance.
Samples3D = {
	{ "vehicles/engine_light.wav", true, 5, 200 },
	{ "vehicles/engine_medium.wav", true, 5, 220 },
	{ "vehicles/engine_heavy.wav", true, 6, 250 },
	{ "vehicles/engine_tanker.wav", true, 6, 250 },
	{ "vehicles/drones/drone_hum.wav", true, 5, 200 },
	{ "vehicles/drones/vehicle_drone_targeting.wav", false, 10, 300 },
	{ "vehicles/korvath/korvath_engine.wav", true, 20, 800 },
	{ "vehicles/korvath/korvath_tracks.wav", true, 20, 600 },
	{ "vehicles/korvath/vehicle_korvath_missile_alert.wav", false, 20, 800 },
	{ "buildings/building_hum.wav", true, 5, 150 },
	{ "weapons/effect_sound_laser_fire.wav", false, 10, 400 },
	{ "weapons/machinegun_fire.wav", false, 10, 400 },
	{ "weapons/cannon_fire.wav", false, 15, 500 },
	{ "weapons/rocket_fire.wav", false, 15, 500 },
	{ "weapons/explosion_small.wav", false, 20, 600 },
	{ "weapons/explosion_large.wav", false, 30, 900 },
}

CrashSamples = { "vehicles/crash_light.wav", "vehicles/crash_heavy.wav" }

-- The menus' clicks, 2-D and played once, and their music: a loop behind the menus, and the phrases
-- of a level won and lost.
MenuSamples = { "ui/menuclick.wav", "ui/menuhover.wav" }
MenuMusic = { { "background.ogg", true }, { "success.ogg", false }, { "failed.ogg", false } }

function LoadAudio()
	for _, sample in ipairs(Samples3D) do
		gAudio:Add3DSample(sample[1], sample[2], sample[3], sample[4])
	end
	for _, name in ipairs(CrashSamples) do
		gAudio:AddCrashSample(name, 0, 0)
	end
	for _, name in ipairs(MenuSamples) do
		gAudio:Add2DSample(name, false)
	end
	for _, music in ipairs(MenuMusic) do
		gAudio:AddMusic(music[1], music[2])
	end
end
