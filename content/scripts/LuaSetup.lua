-- First of the setup scripts. The program hands its managers to the scripts through these functions
-- once the script API is registered; the other scripts reach them through the globals set here.
-- At the top level of a setup script nothing of the API exists yet: only define functions and values.

function SetAudio(audio) gAudio = audio end
function SetModelMananger(models) gModels = models end
function SetFXMan(effects) gEffects = effects end
function SetTrigger(triggers) gTriggers = triggers end
function SetScript(script) gScript = script end
function SetAI(ai) gAI = ai end
function SetLevelDef(levelDef) gLevelDef = levelDef end

-- The waypoint scripts of a level write "world:AddWaypoint..." and "world:AddEdge...".
function SetWorld(theWorld)
	gWorld = theWorld
	world = theWorld
end

-- The content's definitions: vehicles (Vehicles.lua), weapons (Weapons.lua), buildings, obstacles
-- and the Korvath (Objects.lua).
function SetWorldDefinitions(definitions)
	gDefinitions = definitions
	DefineVehicles(definitions)
	DefineWeapons(definitions)
	DefineObjects(definitions)
end
