-- No line of this script starts with an e: it is read to its end, and its last line
-- has no line break.
world:AddWaypointFuelTruck(1, 0.0, 0.0, 0.0, 5.0)
world:AddWaypointFuelTruck(2, 3.0, 0.0, 4.0, 5.0)
world:AddWaypointFuelTruck(3, 6.0, 0.0, 8.0, 5.0)
world:AddEdgeFuelTruck(1, 0, 1, 2)
world:AddEdgeFuelTruck(2, 0, 2, 3)