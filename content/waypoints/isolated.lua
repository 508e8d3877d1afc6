-- A triangle with a waypoint in its middle that no edge touches.
function AddDroneWaypoints(world)
	world:AddWaypointDrone(1, 0.0, 50.0, 0.0, 8.0)
	world:AddWaypointDrone(2, 10.0, 50.0, 10.0, 8.0)
	world:AddWaypointDrone(3, 20.0, 50.0, 0.0, 8.0)
	world:AddWaypointDrone(4, 10.0, 50.0, 20.0, 8.0)

	world:AddEdgeDrone(1, 0, 1, 3)
	world:AddEdgeDrone(2, 0, 3, 4)
	world:AddEdgeDrone(3, 0, 4, 1)
end
