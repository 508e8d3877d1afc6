-- Four waypoints on a line: a one-way edge forward, a one-way edge backward, an edge of a type
-- that links nothing, and a two-way edge.
function AddRoadWarriorWaypoints(world)
	world:AddWaypointRoadWarrior(1, 0.0, 0.0, 0.0, 5.0)
	world:AddWaypointRoadWarrior(2, 10.0, 0.0, 0.0, 5.0)
	world:AddWaypointRoadWarrior(3, 20.0, 0.0, 0.0, 5.0)
	world:AddWaypointRoadWarrior(4, 30.0, 0.0, 0.0, 5.0)

	world:AddEdgeRoadWarrior(1, 1, 1, 2)
	world:AddEdgeRoadWarrior(2, 2, 2, 3)
	world:AddEdgeRoadWarrior(3, 7, 2, 4)
	world:AddEdgeRoadWarrior(4, 0, 3, 4)
end
