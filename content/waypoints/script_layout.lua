-- Script layout: indentation, other statements, comments and an "end" that stops the reading.
-- This file has CR LF line ends.
local world = GetWorld()

    world:AddWaypointKorvathA(1, 0.0, 0.0, 0.0, 5.0)
		world:AddWaypointKorvathA(2, 10.0, 0.0, 0.0, 5.0)
 	 world:AddWaypointKorvathA(3, 20.0, 0.0, 0.0, 5.0)
-- world:AddWaypointKorvathA(4, 30.0, 0.0, 0.0, 5.0)
    -- world:AddEdgeKorvathA(9, 0, 1, 3)
  - world:AddWaypointKorvathA(5, 40.0, 0.0, 0.0, 5.0)
Worlds:AddWaypointKorvathA(6, 50.0, 0.0, 0.0, 5.0)
	world:AddEdgeKorvathA(1, 0, 1, 2)
	print("skipped")
	world:AddEdgeKorvathA(2, 0, 2, 3)
end
world:AddWaypointKorvathA(7, 60.0, 0.0, 0.0, 5.0)
world:AddEdgeKorvathA(3, 0, 1, 3)
