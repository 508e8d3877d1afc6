#include "world/waypoint.h"

namespace gd {

int WaypointGraphSlot(int graph)
{
    // Storage keeps the giant tank's four graphs together, then drones and fuel trucks.
    switch (graph) {
    case kGraphKorvath:
        return 1;
    case kGraphKorvathA:
        return 2;
    case kGraphKorvathB:
        return 3;
    case kGraphKorvathAB:
        return 4;
    case kGraphDrone:
        return 5;
    case kGraphFuelTruck:
        return 6;
    default:
        return 0;
    }
}

}  // namespace gd
