// The sample level's road-warrior graph lets a bot reach every building and hold there: each building
// has a waypoint inside its active radius on a spur from the road, and every waypoint has a radius.

#include "content/builder/level_layout.h"
#include "content/builder/tests/graph_reach.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace content::testing {

TEST(RoadWarriorGraph, EveryBuildingHasAWaypointInsideItsActiveRadiusReachedFromTheRoad)
{
    const SLevelLayout layout = MakeLevelLayout();
    const SGraph& graph = layout.graphs.front();
    ASSERT_EQ(graph.kind, "RoadWarrior");
    ASSERT_EQ(graph.radii.size(), graph.waypoints.size());
    for (const float radius : graph.radii) {
        EXPECT_GT(radius, 0.0f);
    }
    const std::vector<bool> reached = Reachable(graph, 0);
    for (const SPlacement& building : layout.buildings) {
        // The smallest active radius of a building, and the distance its walls stand behind its place.
        constexpr float kActiveRadius = 30.0f;
        constexpr float kWallsBehind = 7.0f;
        bool found = false;
        for (std::size_t i = 0; i < graph.waypoints.size(); ++i) {
            const float distance =
                std::hypot(graph.waypoints[i].x - building.position.x, graph.waypoints[i].z - building.position.z);
            if (distance + graph.radii[i] <= kActiveRadius && distance < kWallsBehind && reached[i]) {
                found = true;
            }
        }
        EXPECT_TRUE(found) << building.name;
    }
}

TEST(RoadWarriorGraph, TheLightBuildingsCarryTheNamesTheProjectsUse)
{
    const SLevelLayout layout = MakeLevelLayout();
    std::vector<std::string> light;
    for (const SPlacement& building : layout.buildings) {
        if (building.type == 0) {
            light.push_back(building.name);
        }
    }
    EXPECT_EQ(light, (std::vector<std::string>{"spawnpoint_light0", "spawnpoint_light1"}));
}

}  // namespace content::testing
