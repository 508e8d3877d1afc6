#pragma once

#include <cstdint>

namespace waypoint_tables {

// A waypoint as the script declares it: the game's waypoint record without its junction flag.
struct SWaypoint {
    float id = 0.0f;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;
};

// An edge with copies of its two waypoints, whose id fields hold their indexes in the waypoint list.
struct SEdge {
    int32_t id = 0;
    int32_t type = 0;
    SWaypoint from;
    SWaypoint to;
};

// Edge types: which directions an edge links; any other value links nothing.
constexpr int32_t kEdgeBothWays = 0;
constexpr int32_t kEdgeFirstToSecond = 1;
constexpr int32_t kEdgeSecondToFirst = 2;

}  // namespace waypoint_tables
