#pragma once
// Which waypoints a car sees from where it stands: a building, crate or boulder in the straight way
// hides a waypoint; cars, the Korvath's team and the ground's rise do not.

#include "base/vectors.h"

namespace gd {

class CWaypointGraph;

bool IsWaypointInSight(const CWaypointGraph& graph, const Vec3& position, int waypoint);
// Of the waypoints nearest the position, the nearest in sight other than `excluded`; -1 when none is.
int FindNearestWaypointInSight(const CWaypointGraph& graph, const Vec3& position, int excluded);

}  // namespace gd
