// The sample level's fuel-truck graph holds the waypoints the tankers' AI reads by index: each depot's
// two ways out lead on to the crossing the map script names, and the route a tanker drives from its
// depot by either way out is short, never comes back past a depot and never ends short of the crossing;
// depot B's way out away from the crossing keeps out of the drones' sight wherever it leaves the roads.

#include "content/builder/level_layout.h"
#include "content/builder/tests/graph_reach.h"
#include "waypoint_tables/waypoint_table_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace content::testing {

namespace {

float DistanceXZ(const SPoint& a, const SPoint& b)
{
    return std::hypot(a.x - b.x, a.z - b.z);
}

float DistanceToSegmentXZ(const SPoint& point, const SPoint& a, const SPoint& b)
{
    const float dx = b.x - a.x;
    const float dz = b.z - a.z;
    const float lengthSquared = dx * dx + dz * dz;
    const float t = lengthSquared > 0.0f
                        ? std::clamp(((point.x - a.x) * dx + (point.z - a.z) * dz) / lengthSquared, 0.0f, 1.0f)
                        : 0.0f;
    return std::hypot(point.x - (a.x + t * dx), point.z - (a.z + t * dz));
}

// The graph's routes by the next-hop table the game loads for it.
class CRoutes {
public:
    explicit CRoutes(const SGraph& graph) : m_graph(graph)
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
        m_count = static_cast<std::size_t>(builder.WaypointCount());
        m_hops.assign(builder.NextHops().begin(), builder.NextHops().end());
    }

    // The waypoints a tanker drives through from one waypoint to another; it ends early where the table
    // has no way on.
    std::vector<std::int32_t> Route(std::int32_t from, std::int32_t to) const
    {
        std::vector<std::int32_t> route{from};
        while (route.back() != to && route.size() <= m_count) {
            const std::int32_t next = m_hops[static_cast<std::size_t>(route.back()) * m_count + to];
            if (next < 0) {
                break;
            }
            route.push_back(next);
        }
        return route;
    }

    float Length(const std::vector<std::int32_t>& route) const
    {
        float length = 0.0f;
        for (std::size_t i = 1; i < route.size(); ++i) {
            length += DistanceXZ(At(route[i - 1]), At(route[i]));
        }
        return length;
    }

    const SPoint& At(std::int32_t waypoint) const { return m_graph.waypoints[static_cast<std::size_t>(waypoint)]; }

    // Where a tanker sent out from the building starts: the waypoint nearest it.
    std::int32_t Nearest(const SPoint& building) const
    {
        const auto nearest = std::min_element(m_graph.waypoints.begin(), m_graph.waypoints.end(),
                                              [&building](const SPoint& a, const SPoint& b) {
                                                  return DistanceXZ(a, building) < DistanceXZ(b, building);
                                              });
        return static_cast<std::int32_t>(nearest - m_graph.waypoints.begin());
    }

    // The route a tanker drives from the waypoint by the depot to the way out and on to the crossing; it
    // ends early where the table has no way on.
    std::vector<std::int32_t> ByWayOut(std::int32_t stop, std::int32_t wayOut, std::int32_t crossing) const
    {
        std::vector<std::int32_t> route = Route(stop, wayOut);
        if (route.back() == wayOut) {
            const std::vector<std::int32_t> onwards = Route(wayOut, crossing);
            route.insert(route.end(), onwards.begin() + 1, onwards.end());
        }
        return route;
    }

private:
    const SGraph& m_graph;
    std::size_t m_count = 0;
    std::vector<std::int32_t> m_hops;
};

// Within this of a depot a route is at the depot: its forecourt and the road past it, where its stop
// lies 82 units away.
constexpr float kDepotReach = 120.0f;

// The first waypoint of the route from which it comes back within the depot's reach after it left it,
// or -1.
std::int32_t ComesBackTo(const CRoutes& routes, const std::vector<std::int32_t>& route, const SPoint& depot)
{
    bool left = DistanceXZ(depot, routes.At(route.front())) > kDepotReach;
    for (std::size_t i = 1; i < route.size(); ++i) {
        if (left && DistanceToSegmentXZ(depot, routes.At(route[i - 1]), routes.At(route[i])) <= kDepotReach) {
            return route[i - 1];
        }
        left = left || DistanceXZ(depot, routes.At(route[i])) > kDepotReach;
    }
    return -1;
}

// A drone sees as far as every vehicle (fSightRadius in Vehicles.lua), chases what it sees and shoots it
// down; off the roads no bot drives by to shoot the drone first. A drone strays from its graph's lines
// by cutting a corner, up to the 50 units within which it steers on to its next point; measured across
// the ground, the 30 units it flies up are left as a margin.
constexpr float kDroneSight = 150.0f;
constexpr float kDroneStraying = 50.0f;
// Along a route, a place is looked at every so many units.
constexpr float kLookStep = 5.0f;

// The least distance across the ground from the place to a line of the drones' graph.
float DistanceToDrones(const SGraph& drones, const SPoint& place)
{
    float least = std::numeric_limits<float>::max();
    for (const SEdge& edge : drones.edges) {
        least = std::min(least, DistanceToSegmentXZ(place, drones.waypoints[static_cast<std::size_t>(edge.from - 1)],
                                                    drones.waypoints[static_cast<std::size_t>(edge.to - 1)]));
    }
    return least;
}

}  // namespace

TEST(FuelTruckGraph, EachDepotsTwoWaysOutAndEveryWaypointLeadOnToTheCrossing)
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
    // Wherever a tanker stands, the waypoint nearest it has a way on to the crossing, one-way roads and all.
    for (std::size_t waypoint = 0; waypoint < graph.waypoints.size(); ++waypoint) {
        EXPECT_TRUE(Reachable(graph, waypoint)[crossing]) << waypoint;
    }
}

// A tanker drives from its depot's stop to the way out its AI chose and from there to the crossing. Either
// way out takes it there by no more than twice the depot's shortest way, and once it has left a depot it
// never comes back past one: the turn back past its own depot, and the drive round the block from depot
// B's far way out, which took about 3.6 times the shortest way, are both gone.
TEST(FuelTruckGraph, FromEachDepotByEitherWayOutTheRouteDrivesOnToTheCrossingWithoutTurningBackOrGoingRound)
{
    const SLevelLayout layout = MakeLevelLayout();
    const SGraph& graph = layout.graphs.back();
    ASSERT_EQ(graph.kind, "FuelTruck");
    const CRoutes routes(graph);
    const std::int32_t crossing = layout.crossingWaypoint;
    struct SCase {
        std::size_t depot;  // in the layout's buildings
        std::int32_t wayOut;
    };
    for (const SCase& c : {SCase{4, 3}, SCase{4, 51}, SCase{5, 33}, SCase{5, 57}}) {
        const SPoint& depot = layout.buildings[c.depot].position;
        const std::int32_t stop = routes.Nearest(depot);
        const std::vector<std::int32_t> route = routes.ByWayOut(stop, c.wayOut, crossing);
        ASSERT_EQ(route.back(), crossing) << "by " << c.wayOut << " the route ends at " << route.back();

        const float shortest = routes.Length(routes.Route(stop, crossing));
        EXPECT_LE(routes.Length(route), 2.0f * shortest) << "by " << c.wayOut << ", the shortest way " << shortest;
        for (const std::size_t other : {4u, 5u}) {
            EXPECT_EQ(ComesBackTo(routes, route, layout.buildings[other].position), -1)
                << "by " << c.wayOut << " past " << layout.buildings[other].name;
        }
    }
}

// Depot B's tanker takes its way out away from the crossing when the Korvath is on the road's side. That
// way leaves the roads, and there it keeps out of the drones' sight: it ran beside their patrol and across
// their way to the depot, where in 4 of 8 games with no input the drones shot the tanker down.
TEST(FuelTruckGraph, DepotBsWayOutAwayFromTheCrossingKeepsOutOfTheDronesSightWhereItLeavesTheRoads)
{
    const SLevelLayout layout = MakeLevelLayout();
    const SGraph& graph = layout.graphs.back();
    ASSERT_EQ(graph.kind, "FuelTruck");
    const auto drones = std::find_if(layout.graphs.begin(), layout.graphs.end(),
                                     [](const SGraph& candidate) { return candidate.kind == "Drone"; });
    ASSERT_NE(drones, layout.graphs.end());
    const CRoutes routes(graph);
    const std::vector<std::int32_t> route =
        routes.ByWayOut(routes.Nearest(layout.buildings[5].position), 57, layout.crossingWaypoint);
    ASSERT_EQ(route.back(), layout.crossingWaypoint);

    float offRoad = 0.0f;
    float nearest = std::numeric_limits<float>::max();
    SPoint nearestAt;
    for (std::size_t i = 1; i < route.size(); ++i) {
        const SPoint& a = routes.At(route[i - 1]);
        const SPoint& b = routes.At(route[i]);
        const float length = DistanceXZ(a, b);
        for (float along = 0.0f; along < length; along += kLookStep) {
            const float t = along / length;
            const SPoint place{a.x + t * (b.x - a.x), 0.0f, a.z + t * (b.z - a.z)};
            if (DistanceToRoads(layout, place.x, place.z) <= layout.roadHalfWidth) {
                continue;
            }
            offRoad += kLookStep;
            const float distance = DistanceToDrones(*drones, place);
            if (distance < nearest) {
                nearest = distance;
                nearestAt = place;
            }
        }
    }
    ASSERT_GT(offRoad, 0.0f) << "the way leaves the roads";
    EXPECT_GT(nearest, kDroneSight + kDroneStraying)
        << "off the roads, " << offRoad << " units of it, the way comes within " << nearest
        << " of the drones' lines at " << nearestAt.x << ", " << nearestAt.z;
}

}  // namespace content::testing
