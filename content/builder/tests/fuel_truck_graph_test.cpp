// The sample level's fuel-truck graph holds the waypoints the tankers' AI reads by index: each depot's
// two ways out lead on to the crossing the map script names, and the route from either of depot B's
// drives on to it without turning back past the depot.

#include "content/builder/level_layout.h"
#include "content/builder/tests/graph_reach.h"
#include "waypoint_tables/waypoint_table_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace content::testing {

namespace {

float DistanceXZ(const SPoint& a, const SPoint& b)
{
    return std::hypot(a.x - b.x, a.z - b.z);
}

// The waypoints a tanker drives through from one waypoint to another, by the next-hop table the game
// loads for the graph; it ends early when the table has no way on.
std::vector<std::int32_t> Route(const SGraph& graph, std::int32_t from, std::int32_t to)
{
    waypoint_tables::CWaypointTableBuilder builder;
    builder.SetSearchThreads(1);
    for (std::size_t i = 0; i < graph.waypoints.size(); ++i) {
        const SPoint& point = graph.waypoints[i];
        builder.AddWaypoint({static_cast<float>(i + 1), point.x, point.y, point.z, graph.radii[i]});
    }
    for (std::size_t i = 0; i < graph.edges.size(); ++i) {
        const SEdge& edge = graph.edges[i];
        builder.AddEdge(static_cast<std::int32_t>(i + 1), edge.type, edge.from, edge.to);
    }
    builder.EndInput();
    builder.BuildTables();
    const std::size_t count = static_cast<std::size_t>(builder.WaypointCount());
    std::vector<std::int32_t> route{from};
    while (route.back() != to && route.size() <= count) {
        const std::int32_t next = builder.NextHops()[static_cast<std::size_t>(route.back()) * count + to];
        if (next < 0) {
            break;
        }
        route.push_back(next);
    }
    return route;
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

TEST(FuelTruckGraph, TheRouteFromEitherOfDepotBsWaysOutDrivesOnToTheCrossingWithoutPassingTheDepotAgain)
{
    const SLevelLayout layout = MakeLevelLayout();
    const SGraph& graph = layout.graphs.back();
    ASSERT_EQ(graph.kind, "FuelTruck");
    // 29 is depot B's stop, where its tankers start.
    constexpr std::int32_t kDepotBStop = 29;
    for (const std::int32_t wayOut : {33, 57}) {
        const std::vector<std::int32_t> route = Route(graph, wayOut, layout.crossingWaypoint);
        ASSERT_EQ(route.back(), layout.crossingWaypoint) << wayOut;
        EXPECT_EQ(std::count(route.begin(), route.end(), kDepotBStop), 0) << wayOut;
    }
}

}  // namespace content::testing
