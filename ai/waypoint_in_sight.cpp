#include "ai/waypoint_in_sight.h"

#include "ai/line_of_sight.h"
#include "ai/waypoint_graph.h"
#include "physics/ray_result.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace gd {

namespace {

constexpr int kSightFlags = kRayIgnoreKorvath | kRayIgnoreHullMeshes | kRayIgnoreHullCapsules | kRayNoTerrain;
// Eye and waypoint both a car's height above the ground, so that a kerb or the yard's floor hides nothing.
constexpr float kSightLift = 1.5f;
// A waypoint farther down the list than this is no way round the building next to the car.
constexpr std::size_t kMostLooks = 6;

}  // namespace

bool IsWaypointInSight(const CWaypointGraph& graph, const Vec3& position, int waypoint)
{
    const Vec3 lift(0.0f, kSightLift, 0.0f);
    return IsLineOfSightClearForAI(position + lift, graph.GetWaypointPosition(waypoint) + lift, kSightFlags);
}

int FindNearestWaypointInSight(const CWaypointGraph& graph, const Vec3& position, int excluded)
{
    std::vector<std::pair<float, int>> byDistance;
    for (int i = 0; i < graph.GetWaypointCount(); ++i) {
        if (i != excluded) {
            byDistance.emplace_back(position.DistanceSquaredXZ(graph.GetWaypointPosition(i)), i);
        }
    }
    const std::size_t looks = std::min(kMostLooks, byDistance.size());
    std::partial_sort(byDistance.begin(), byDistance.begin() + static_cast<std::ptrdiff_t>(looks), byDistance.end());
    for (std::size_t i = 0; i < looks; ++i) {
        if (IsWaypointInSight(graph, position, byDistance[i].second)) {
            return byDistance[i].second;
        }
    }
    return -1;
}

}  // namespace gd
