-- Stand-in until issue 34 binds the world for the scripts: level creation cannot run through gWorld
-- yet, so "LoadLevel" answers false and the game reports that the map could not start.
function LoadLevel()
	return false
end
