-- Edges declared twice: a later edge adds the directions it sets and takes nothing away.
-- Two waypoints share the id 5: edges naming it lead to the first of them.
function AddFuelTruckWaypoints(world)
	world:AddWaypointFuelTruck(5, 0.0, 0.0, 0.0, 5.0)
	world:AddWaypointFuelTruck(6, 30.0, 0.0, 40.0, 5.0)
	world:AddWaypointFuelTruck(7, 60.0, 0.0, 0.0, 5.0)
	world:AddWaypointFuelTruck(5, 60.0, 0.0, 80.0, 5.0)

	world:AddEdgeFuelTruck(1, 1, 5, 6)
	world:AddEdgeFuelTruck(2, 2, 5, 6)
	world:AddEdgeFuelTruck(3, 0, 6, 7)
	world:AddEdgeFuelTruck(4, 3, 6, 7)
	world:AddEdgeFuelTruck(5, 1, 7, 5)
end
