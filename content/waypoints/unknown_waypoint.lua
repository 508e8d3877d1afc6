-- Edges that name a waypoint not declared before them lead to the first waypoint instead.
function AddKorvathWaypoints(world)
	world:AddWaypointKorvath(1, 0.0, 0.0, 0.0, 20.0)
	world:AddWaypointKorvath(2, 100.0, 0.0, 0.0, 20.0)
	world:AddEdgeKorvath(1, 0, 2, 3)
	world:AddWaypointKorvath(3, 100.0, 0.0, 100.0, 20.0)
	world:AddEdgeKorvath(2, 1, 3, 99)
end
