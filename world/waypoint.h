#pragma once

#include <cstdint>

namespace gd {

// The seven waypoint graphs of a level, by the number the artificial intelligence asks for.
enum EWaypointGraph : std::int32_t {
    kGraphRoadWarrior = 0,
    kGraphKorvath = 1,
    kGraphDrone = 2,
    kGraphFuelTruck = 3,
    kGraphKorvathA = 4,
    kGraphKorvathB = 5,
    kGraphKorvathAB = 6,
};

constexpr int kWaypointGraphCount = 7;

// One waypoint as the level scripts give it.
struct SWaypoint {
    float id = 0.0f;  // the script's id; the artificial intelligence replaces it by the list position
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;          // radius
    float junction = -1.0f;  // -1 not yet classified
};

// One edge between two waypoints of a graph; each end is a copy of its waypoint whose id holds the
// waypoint's position in the graph's list.
struct SWaypointEdge {
    std::int32_t id = 0;
    std::int32_t type = 0;  // 0 both ways, 1 first to second, 2 second to first, others no link
    SWaypoint from;
    SWaypoint to;
};

// The world's storage slot of a graph number; numbers outside 1..6 give the road-warrior slot.
int WaypointGraphSlot(int graph);

}  // namespace gd
