-- A square of side 20 with a waypoint in the middle of its first side. Opposite corners are
-- reached by two routes of equal length, so the table shows which route wins a tie.
function AddRoadWarriorWaypoints(world)
	world:AddWaypointRoadWarrior(10, 0.0, 0.0, 0.0, 5.0)
	world:AddWaypointRoadWarrior(11, 20.0, 0.0, 0.0, 5.0)
	world:AddWaypointRoadWarrior(12, 10.0, 0.0, 0.0, 5.0)
	world:AddWaypointRoadWarrior(13, 20.0, 0.0, 20.0, 5.0)
	world:AddWaypointRoadWarrior(14, 0.0, 0.0, 20.0, 5.0)

	world:AddEdgeRoadWarrior(1, 0, 10, 12)
	world:AddEdgeRoadWarrior(2, 0, 12, 11)
	world:AddEdgeRoadWarrior(3, 0, 10, 14)
	world:AddEdgeRoadWarrior(4, 0, 14, 13)
	world:AddEdgeRoadWarrior(5, 0, 11, 13)
end
