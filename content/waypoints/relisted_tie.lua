-- A waypoint first reached by a long route and then by a shorter one ties with a waypoint reached
-- in between: the one reached first still comes first, which decides the route to the top waypoint.
function AddRoadWarriorWaypoints(world)
	world:AddWaypointRoadWarrior(1, 0.0, 0.0, 0.0, 5.0)
	world:AddWaypointRoadWarrior(2, 10.0, 0.0, 0.0, 5.0)
	world:AddWaypointRoadWarrior(3, -10.0, 0.0, 0.0, 5.0)
	world:AddWaypointRoadWarrior(4, -10.0, 0.0, 10.0, 5.0)
	world:AddWaypointRoadWarrior(5, 10.0, 0.0, 10.0, 5.0)
	world:AddWaypointRoadWarrior(6, 0.0, 0.0, 20.0, 5.0)

	world:AddEdgeRoadWarrior(1, 0, 1, 2)
	world:AddEdgeRoadWarrior(2, 0, 1, 3)
	world:AddEdgeRoadWarrior(3, 0, 2, 4)
	world:AddEdgeRoadWarrior(4, 0, 2, 5)
	world:AddEdgeRoadWarrior(5, 0, 3, 4)
	world:AddEdgeRoadWarrior(6, 0, 4, 6)
	world:AddEdgeRoadWarrior(7, 0, 5, 6)
end
