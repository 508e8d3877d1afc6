// The sample level's fuel-truck graph holds the waypoints the tankers' AI reads by index: each depot's
// two ways out lead on to the crossing the map script names.

#include "content/builder/level_layout.h"
#include "content/builder/tests/graph_reach.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace content::testing {

namespace {

float DistanceXZ(const SPoint& a, const SPoint& b)
{
    return std::hypot(a.x - b.x, a.z - b.z);
}

}  // namespace

TEST(FuelTruckGraph, EachDepotsTwoWaysOutLeadOnToTheCrossing)
{
    const SLevelLayout layout = MakeLevelLayout();
    const SGraph& graph = layout.graphs.back();
    ASSERT_EQ(graph.kind, "FuelTruck");
    ASSERT_GE(graph.waypoints.size(), 58u);
    const SPoint& depotA = layout.buildings[4].position;
    const SPoint& depotB = layout.buildings[5].position;
    const auto at = [&graph](std::size_t i) { return graph.waypoints[i]; };

    EXPECT_LT(DistanceXZ(at(3), depotA), DistanceXZ(at(33), depotA)) << "3 is nearer depot A";
    EXPECT_LT(DistanceXZ(at(33), depotB), DistanceXZ(at(3), depotB)) << "33 is nearer depot B";
    EXPECT_LT(DistanceXZ(at(51), depotA), DistanceXZ(at(51), depotB));
    EXPECT_LT(DistanceXZ(at(57), depotB), DistanceXZ(at(57), depotA));

    const std::size_t crossing = static_cast<std::size_t>(layout.crossingWaypoint);
    ASSERT_LT(crossing, graph.waypoints.size());
    EXPECT_LT(DistanceXZ(at(crossing), layout.crossing), 0.01f) << "the map script's place is its waypoint's";
    for (const std::size_t wayOut : {3u, 33u, 51u, 57u}) {
        EXPECT_TRUE(Reachable(graph, wayOut)[crossing]) << wayOut;
    }
}

}  // namespace content::testing
