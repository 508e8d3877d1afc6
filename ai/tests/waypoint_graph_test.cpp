/*
 * Tests CWaypointGraph on small waypoint and edge lists that CWorldGraphLists puts into the world.
 * The usual order is to fill m_lists, then have the graph take them alone (LoadLists), with a
 * next-hop table from a file (LoadTable) or with one it works out itself (BuildTable), and only
 * then to query it. Edges name waypoints by id, but queries and results use indexes counted from 0
 * in list order. The table has a row for each start and a column for each destination, holding the
 * waypoint to go to first, or -1 where there is no way.
 */
#include "ai/tests/line_recorder.h"
#include "ai/tests/world_graph_lists.h"
#include "ai/waypoint_graph.h"
#include "base/tests/run_folder.h"
#include "platform/crt/random.h"
#include "waypoint_tables/tests/waypoint_grid_script.h"
#include "world/spline_path.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace gd {
namespace {

// A run folder in which the world holds the lists of one graph kind.
class WaypointGraph : public testing::Test {
protected:
    // Loads the table file text written under the name, capturing what the load warns.
    std::string LoadWithWarnings(const std::string& text, const char* name = "graph.lut")
    {
        m_folder.Write(name, text);
        // Capture has to start before the load, as the warnings go to stderr and are the only
        // report of a refused table.
        testing::internal::CaptureStderr();
        m_graph.LoadTable(name, kGraphDrone);
        return testing::internal::GetCapturedStderr();
    }
    void LoadToolTable()
    {
        // The table comes from the builder that m_lists holds, so the lists must be complete
        // before this call. Any warning fails the test, since a table made from the same lists
        // must load cleanly.
        ASSERT_TRUE(m_lists.WriteToolTable("tool.lut"));
        testing::internal::CaptureStderr();
        m_graph.LoadTable("tool.lut", kGraphDrone);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    }
    std::vector<std::int32_t> BuilderNextHops() const
    {
        // Copied into the element type the graph uses, so that the two tables can be compared as
        // whole vectors.
        const auto& hops = m_lists.Builder().NextHops();
        return {hops.begin(), hops.end()};
    }

    // Members are made in this order and destroyed in reverse, so the folder outlives both the
    // lists and the graph.
    RunFolder m_folder;
    CWorldGraphLists m_lists{kGraphDrone};
    CWaypointGraph m_graph;
};

// Waypoints 0..3 along x, 10 apart, joined in a line, and a fifth off to the side with no edge.
void AddLine(CWorldGraphLists& lists)
{
    for (int i = 0; i < 4; ++i) {
        lists.AddWaypoint(float(100 + i), float(10 * i), 7.0f, 5.0f, 3.0f);
    }
    lists.AddWaypoint(200.0f, 0.0f, 0.0f, 100.0f, 3.0f);
    // Type 0 edges can be travelled both ways, type 1 only from the first waypoint to the second.
    // The last two arguments are ids, so 100 and 101 here are indexes 0 and 1.
    lists.AddEdge(1, 0, 100, 101);
    lists.AddEdge(2, 0, 101, 102);
    lists.AddEdge(3, 0, 102, 103);
}

TEST_F(WaypointGraph, LoadsTheToolsTableForTheWorldsListsAndBuildsTheSameItself)
{
    m_lists.AddScript(waypoint_tables::testing::MakeGridScript(6, 5, 11));
    LoadToolTable();
    ASSERT_EQ(m_graph.GetWaypointCount(), 30);
    EXPECT_EQ(m_graph.GetNextHops(), BuilderNextHops());
    for (int i = 0; i < 30; ++i) {
        EXPECT_EQ(m_graph.GetWaypoints()[static_cast<std::size_t>(i)].id, float(i)) << "ids become indexes";
    }

    // A second graph reads the same world lists and computes the table without a file; it must
    // match the builder's hop for hop, including the choice between equally short routes.
    CWaypointGraph built;
    built.BuildTable(kGraphDrone);
    EXPECT_EQ(built.GetNextHops(), BuilderNextHops());
}

TEST_F(WaypointGraph, PathsHoldEveryWaypointAfterTheStartInThePlaneYZero)
{
    AddLine(m_lists);
    LoadToolTable();
    CSplinePath path;
    path.AddPoint(Vec3(1, 1, 1));
    m_graph.BuildPath(path, 1, 1);
    EXPECT_TRUE(path.IsEmpty()) << "to itself, and the old points are gone";
    m_graph.BuildPath(path, 1, 2);
    EXPECT_TRUE(path.IsEmpty()) << "to a neighbour";
    // An empty path thus has three meanings: already there, one step away, or no way at all. A
    // caller that must tell them apart needs another query.
    m_graph.BuildPath(path, 0, 4);
    EXPECT_TRUE(path.IsEmpty()) << "to a waypoint that cannot be reached";

    // From 3 to 1 the route is 3, 2, 1. The start is left out, so the points are waypoints 2 and 1
    // at x 20 and 10, with y set to 0 although the waypoints stand at 7.
    m_graph.BuildPath(path, 3, 1);
    ASSERT_EQ(path.GetPointCount(), 2u);
    EXPECT_EQ(path.GetPoints()[0].position.x, 20.0f);
    EXPECT_EQ(path.GetPoints()[0].position.y, 0.0f);
    EXPECT_EQ(path.GetPoints()[0].position.z, 5.0f);
    EXPECT_EQ(path.GetPoints()[1].position.x, 10.0f);
    EXPECT_NE(path.GetPoints()[0].tangent.x, 0.0f) << "tangents are built";
}

TEST_F(WaypointGraph, AOneWayEdgeLeadsOneWayAndUnreachableHopsGoStraightToTheDestination)
{
    m_lists.AddWaypoint(1.0f, 0.0f, 0.0f, 0.0f, 1.0f);
    m_lists.AddWaypoint(2.0f, 10.0f, 0.0f, 0.0f, 1.0f);
    m_lists.AddEdge(1, 1, 1, 2);
    LoadToolTable();
    // Row by row: from 0, stay at 0 or go to 1; from 1, no way to 0 (-1), or stay at 1.
    EXPECT_EQ(m_graph.GetNextHops(), (std::vector<std::int32_t>{0, 1, -1, 1}));
    EXPECT_EQ(m_graph.GetNextWaypoint(1, 0).x, 0.0f) << "-1 reads as the destination";
    EXPECT_EQ(m_graph.GetNextWaypoint(0, 1).x, 10.0f);
}

TEST_F(WaypointGraph, NearestWaypointIsTheFirstOfTheNearestBelowTheBound)
{
    EXPECT_EQ(m_graph.FindNearestWaypoint(Vec3(1, 2, 3)), 0) << "empty graph";
    m_lists.AddWaypoint(1.0f, 100.0f, 0.0f, 0.0f, 1.0f);
    m_lists.AddWaypoint(2.0f, 0.0f, 0.0f, 10.0f, 1.0f);
    m_lists.AddWaypoint(3.0f, 0.0f, 0.0f, -10.0f, 1.0f);
    m_graph.LoadLists(kGraphDrone);
    // Both lie 10 away on the plane, since height is ignored, and only a strictly smaller distance
    // replaces an earlier find.
    EXPECT_EQ(m_graph.FindNearestWaypoint(Vec3(0, 50, 0)), 1) << "two at the same distance: the earlier";
    EXPECT_EQ(m_graph.FindNearestWaypoint(Vec3(90, -50, 1)), 0);
    // The bound is 10000 units. Here the nearest is 19990 away, so index 0 is returned, the same
    // answer as for an empty graph; from z 10009 the nearest is 9999 away and still counts.
    EXPECT_EQ(m_graph.FindNearestWaypoint(Vec3(0, 0, 20000)), 0) << "nothing nearer than the bound";
    EXPECT_EQ(m_graph.FindNearestWaypoint(Vec3(0, 0, 10009)), 1) << "just within the bound";
}

// The rule as the scan states it.
int ScanForNearest(const std::vector<SWaypoint>& waypoints, const Vec3& p)
{
    // This is a squared distance, 10000 * 10000. A NaN or infinite distance is never below it, so
    // waypoints off the number line are not chosen and a query there yields 0.
    float best = 100000000.0f;
    int index = 0;
    for (std::size_t i = 0; i < waypoints.size(); ++i) {
        const float dx = waypoints[i].x - p.x;
        const float dz = waypoints[i].z - p.z;
        const float d = dx * dx + dz * dz;
        if (d < best) {
            best = d;
            index = static_cast<int>(i);
        }
    }
    return index;
}

TEST_F(WaypointGraph, TheNearestWaypointIndexAnswersAsTheScanDoes)
{
    // A grid 10 apart (ties everywhere), a duplicate and waypoints off the number line; then a far
    // outlier too, which makes the buckets coarse.
    m_lists.AddScript(waypoint_tables::testing::MakeGridScript(30, 20, 5));
    // Stands on a grid point, so the two tie at each query and the grid's own waypoint, added
    // earlier, must win.
    m_lists.AddWaypoint(900.0f, 120.0f, 0.0f, 80.0f, 1.0f);
    m_lists.AddWaypoint(902.0f, std::numeric_limits<float>::infinity(), 0.0f, 0.0f, 1.0f);
    m_lists.AddWaypoint(903.0f, std::nanf(""), 0.0f, 5.0f, 1.0f);

    // The fixed seed gives the same queries on each run, so a mismatch can be repeated.
    std::mt19937 random(17);
    // One range reaches far beyond the grid and the other stays close around it. The third draws
    // multiples of 5 from -25 to 325, which on a 10-unit grid fall on points or halfway between
    // them.
    std::uniform_real_distribution<float> around(-400.0f, 700.0f);
    std::uniform_real_distribution<float> near(-20.0f, 310.0f);
    std::uniform_int_distribution<int> grid(-5, 65);
    std::vector<Vec3> queries;
    for (int i = 0; i < 3000; ++i) {
        queries.emplace_back(around(random), 0.0f, around(random));
        queries.emplace_back(near(random), 0.0f, near(random));
        // Exactly between grid points, where the ties are.
        queries.emplace_back(5.0f * float(grid(random)), 0.0f, 5.0f * float(grid(random)));
    }
    // Queries outside the area the index covers, or with no usable position. For 1e30 the squared
    // distance overflows to infinity, which is not below the bound, so the answer is 0.
    for (const Vec3& far : {Vec3(9000, 0, 0), Vec3(-20000, 0, 0), Vec3(1e30f, 0, 1e30f), Vec3(3000, 0, -3000),
                            Vec3(std::nanf(""), 0, 0), Vec3(0, 0, -std::numeric_limits<float>::infinity())}) {
        queries.push_back(far);
    }
    for (const bool withOutlier : {false, true}) {
        if (withOutlier) {
            m_lists.AddWaypoint(901.0f, 9000.0f, 0.0f, -9000.0f, 1.0f);
        }
        // Loaded again on each pass, so the second pass answers from an index that includes the
        // outlier.
        m_graph.LoadLists(kGraphDrone);
        const std::vector<SWaypoint>& waypoints = m_graph.GetWaypoints();
        for (const Vec3& q : queries) {
            // ASSERT stops at the first mismatch, which keeps one error from being reported for
            // thousands of queries.
            ASSERT_EQ(m_graph.FindNearestWaypoint(q), ScanForNearest(waypoints, q))
                << q.x << ", " << q.z << (withOutlier ? " with the outlier" : "");
        }
    }
}

TEST_F(WaypointGraph, JunctionsCountTouchingEdgesOnceAndCacheTheAnswer)
{
    AddLine(m_lists);
    m_lists.AddEdge(4, 3, 101, 200);  // a type that links nothing still touches
    m_graph.LoadLists(kGraphDrone);
    // Waypoint 2 is touched by two edges and is a plain point on the way; waypoint 1 is touched by
    // three, counting the edge that links nothing. The junction field is read after each call
    // because the call stores its answer there.
    EXPECT_FALSE(m_graph.IsJunction(2));
    EXPECT_EQ(m_graph.GetWaypoints()[2].junction, 0.0f);
    EXPECT_TRUE(m_graph.IsJunction(1));
    EXPECT_EQ(m_graph.GetWaypoints()[1].junction, 1.0f);
    EXPECT_FALSE(m_graph.IsJunction(-1));
    EXPECT_FALSE(m_graph.IsJunction(5));
}

TEST_F(WaypointGraph, RandomWaypointsAvoidTheExcludedOne)
{
    m_lists.AddWaypoint(1.0f, 0.0f, 0.0f, 0.0f, 1.0f);
    m_graph.LoadLists(kGraphDrone);
    // With no other waypoint to choose, the excluded one is returned, so a caller can still get
    // back the index it asked to avoid.
    EXPECT_EQ(m_graph.GetRandomWaypoint(0), 0);
    m_lists.AddWaypoint(2.0f, 1.0f, 0.0f, 0.0f, 1.0f);
    m_graph.LoadLists(kGraphDrone);
    crt::SeedRandom(1);
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(m_graph.GetRandomWaypoint(0), 1);
    }
}

TEST_F(WaypointGraph, PatrolsTakeTheNextHopOnPlainWaypointsAndTheLeastVisitedEdgeAtJunctions)
{
    // A star: 0 in the middle with arms to 1, 2 and 3; 1 leads on to 4.
    m_lists.AddWaypoint(10.0f, 0.0f, 0.0f, 0.0f, 1.0f);
    m_lists.AddWaypoint(11.0f, 10.0f, 0.0f, 0.0f, 1.0f);
    m_lists.AddWaypoint(12.0f, 0.0f, 0.0f, 10.0f, 1.0f);
    m_lists.AddWaypoint(13.0f, -10.0f, 0.0f, 0.0f, 1.0f);
    m_lists.AddWaypoint(14.0f, 20.0f, 0.0f, 0.0f, 1.0f);
    // Only waypoint 0 has three edges and is a junction; waypoint 1 has two and the other arms one
    // each. The second edge is written from the arm inwards to show that the direction of a type 0
    // edge does not matter.
    m_lists.AddEdge(1, 0, 10, 11);
    m_lists.AddEdge(2, 0, 12, 10);
    m_lists.AddEdge(3, 0, 10, 13);
    m_lists.AddEdge(4, 0, 11, 14);
    LoadToolTable();
    m_graph.ClassifyJunctions();

    // Plain waypoint 1, coming from 0: the first next hop that is neither 0 nor 1.
    EXPECT_EQ(m_graph.ChooseNextWaypoint(0, 1), 4);
    // Every hop out of waypoint 4 leads to 1 or is 4 itself, so none qualifies and the patrol
    // returns where it came from.
    EXPECT_EQ(m_graph.ChooseNextWaypoint(1, 4), 1) << "a dead end turns back";

    // At the junction, coming from 1, the choices share out over 2 and 3 by their visits.
    crt::SeedRandom(5);
    // A choice adds 2 to the count of the way taken and 1 to the way back. Both arms start at -1;
    // taking 2 raises it to 1, so 3 must come next and the two are level again. Each pair of
    // choices therefore covers both arms, and 40 choices give 20 each whatever the random numbers
    // are.
    int taken[5] = {};
    for (int i = 0; i < 40; ++i) {
        const int choice = m_graph.ChooseNextWaypoint(1, 0);
        ASSERT_TRUE(choice == 2 || choice == 3) << choice;
        ++taken[choice];
    }
    EXPECT_EQ(taken[2], 20);
    EXPECT_EQ(taken[3], 20);
    EXPECT_EQ(m_graph.GetVisitCount(0, 2), -1 + 2 * 20) << "counts start at -1";
    EXPECT_EQ(m_graph.GetVisitCount(2, 0), -1 + 20) << "the way back rises too";
}

TEST_F(WaypointGraph, RadiusTestsCompareHorizontalDistanceWithTheScaledRadius)
{
    AddLine(m_lists);
    m_graph.LoadLists(kGraphDrone);
    // Waypoint 1 stands at x 10, z 5 with radius 3, so a scale of 2 reaches 6 units. The offsets 3
    // and 4 give a distance of 5, and the height of 999 plays no part.
    EXPECT_TRUE(m_graph.IsWithinWaypointRadius(Vec3(13, 999, 9), 1, 2.0f)) << "5 <= 2 x 3";
    EXPECT_TRUE(m_graph.IsWithinWaypointRadius(Vec3(16, 0, 5), 1, 2.0f)) << "on the edge";
    EXPECT_FALSE(m_graph.IsWithinWaypointRadius(Vec3(16.01f, 0, 5), 1, 2.0f));
    EXPECT_EQ(m_graph.GetWaypointPosition(2).y, 7.0f);
    EXPECT_EQ(m_graph.GetWaypointXZ(3).x, 30.0f);
    // The y of the flat position holds the world z, 5 here, and not the height of 7.
    EXPECT_EQ(m_graph.GetWaypointXZ(3).y, 5.0f);
}

TEST_F(WaypointGraph, EveryKindOfBadTableIsRefusedWithAWarningAndLeavesTheGraphEmpty)
{
    struct Case {
        const char* text;  // null: no file
        const char* reason;
    };
    // Five waypoints, so every table must hold 5 and 25 values in -1..4.
    const std::string row = "0 1 1 1 -1\n";
    // Hops are numbered from 0 across the whole table, not by row: hop 5 is the first value of the
    // second row. A value must be a whole number in full, so 1.5 is refused rather than cut to 1,
    // and so is one too long for any integer type.
    const Case cases[] = {
        {nullptr, "cannot be opened"},
        {"", "holds no waypoint count"},
        {"five\n", "waypoint count is not a number"},
        {"4\n", "for 4 waypoints, the graph has 5"},
        {"0\n", "for 0 waypoints, the graph has 5"},
        {"-5\n", "for -5 waypoints, the graph has 5"},
        {"5\n0 1 x 1 -1\n", "next hop 2 is not a number"},
        {"5\n0 1 1.5 1 -1\n", "next hop 2 is not a number"},
        {"5\n0 1 1 1 -1 5\n", "next hop 5 is 5, outside -1..4"},
        {"5\n0 -2\n", "next hop 1 is -2, outside -1..4"},
        // 2^32 would read as 0 into 32 bits.
        {"5\n0 4294967296\n", "next hop 1 is 4294967296, outside -1..4"},
        {"5\n99999999999999999999999\n", "next hop 0 is not a number"},
    };
    AddLine(m_lists);
    for (const Case& c : cases) {
        std::string warning;
        if (c.text) {
            warning = LoadWithWarnings(c.text, "bad.lut");
        } else {
            testing::internal::CaptureStderr();
            m_graph.LoadTable("missing.lut", kGraphDrone);
            warning = testing::internal::GetCapturedStderr();
        }
        EXPECT_NE(warning.find(c.text ? "Waypoint table bad.lut refused" : "Waypoint table missing.lut refused"),
                  std::string::npos)
            << warning;
        EXPECT_NE(warning.find(c.reason), std::string::npos) << warning;
        // The waypoints go as well as the hops, so a graph never holds waypoints beside a table
        // that does not fit them.
        EXPECT_EQ(m_graph.GetWaypointCount(), 0) << warning;
        EXPECT_TRUE(m_graph.GetWaypoints().empty());
        EXPECT_TRUE(m_graph.GetNextHops().empty());
    }

    // And a good table in the same layout loads.
    std::string good = "5\r\n";
    // The same row five times is no sensible set of routes, as even waypoint 4 has -1 to itself.
    // It loads because only the count and the range of the values are checked.
    for (int i = 0; i < 5; ++i) {
        good += row;
    }
    EXPECT_EQ(LoadWithWarnings(good), "");
    EXPECT_EQ(m_graph.GetWaypointCount(), 5);
}

TEST_F(WaypointGraph, AnyWhiteSpaceSeparatesValuesAndAShortTableLoadsWithTheRestMinusOne)
{
    m_lists.AddWaypoint(1.0f, 0.0f, 0.0f, 0.0f, 1.0f);
    m_lists.AddWaypoint(2.0f, 10.0f, 0.0f, 0.0f, 1.0f);
    // A leading plus sign is accepted and the last value needs no line end after it.
    EXPECT_EQ(LoadWithWarnings("  2\r\n0\t1\v\f\n+1 \r\n1"), "");
    EXPECT_EQ(m_graph.GetNextHops(), (std::vector<std::int32_t>{0, 1, 1, 1}));

    // Only two of the four hops are given. Unlike a bad value, a short table is kept with a
    // warning, and the missing hops read as -1, so the next waypoint from 1 to 0 is the
    // destination itself.
    const std::string warning = LoadWithWarnings("2\r\n0\r\n1\r\n", "short.lut");
    EXPECT_NE(warning.find("Waypoint table short.lut is short: it ends after 2 of 4 next hops"), std::string::npos)
        << warning;
    EXPECT_EQ(m_graph.GetNextHops(), (std::vector<std::int32_t>{0, 1, -1, -1}));
    EXPECT_EQ(m_graph.GetNextWaypoint(1, 0).x, 0.0f);
}

TEST_F(WaypointGraph, AnEmptyListNeedsNoTable)
{
    // With nothing in the lists a count of 0 matches. The file does not even have to exist,
    // whereas the same missing file is refused once there are waypoints.
    EXPECT_EQ(LoadWithWarnings("0\r\n"), "");
    testing::internal::CaptureStderr();
    m_graph.LoadTable("missing.lut", kGraphDrone);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(m_graph.GetWaypointCount(), 0);
}

TEST_F(WaypointGraph, QueriesOutsideTheGraphAnswerZeroOrFalse)
{
    AddLine(m_lists);
    LoadToolTable();
    CSplinePath path;
    // Just below the range, just past it, and so large that multiplying it by the 5 waypoints
    // overflows 32 bits: indexes have to be checked before a table position is worked out from
    // them.
    for (const int bad : {-1, 5, 1 << 30}) {
        m_graph.BuildPath(path, bad, 1);
        EXPECT_TRUE(path.IsEmpty());
        m_graph.BuildPath(path, 1, bad);
        EXPECT_TRUE(path.IsEmpty());
        EXPECT_EQ(m_graph.GetNextWaypoint(bad, 0).x, 0.0f);
        EXPECT_EQ(m_graph.GetNextWaypoint(3, bad).x, 0.0f);
        EXPECT_EQ(m_graph.GetWaypointPosition(bad).x, 0.0f);
        EXPECT_EQ(m_graph.GetWaypointXZ(bad).x, 0.0f);
        EXPECT_FALSE(m_graph.IsWithinWaypointRadius(Vec3(), bad, 1000.0f));
        EXPECT_FALSE(m_graph.IsJunction(bad));
        // 0 is also a real waypoint index, so the result alone does not tell a caller that the
        // question was out of range.
        EXPECT_EQ(m_graph.ChooseNextWaypoint(0, bad), 0);
        EXPECT_EQ(m_graph.GetVisitCount(bad, 0), 0);
    }
    // An empty graph after a refused table answers the same.
    LoadWithWarnings("3\n");
    m_graph.BuildPath(path, 0, 1);
    EXPECT_TRUE(path.IsEmpty());
    EXPECT_EQ(m_graph.ChooseNextWaypoint(0, 0), 0);
    EXPECT_EQ(m_graph.GetRandomWaypoint(0), 0);
}

TEST_F(WaypointGraph, ATableThatGoesInCirclesGivesNoPathAndARouteOfAtMostNLines)
{
    AddLine(m_lists);
    // Towards 3, waypoints 0 and 1 send each other back and forth.
    std::string table = "5\n";
    table += "0 1 1 1 -1\n";
    table += "0 1 2 0 -1\n";
    table += "1 1 2 3 -1\n";
    table += "2 2 2 3 -1\n";
    table += "-1 -1 -1 -1 4\n";
    // Each value lies within -1..4, so the load has nothing to warn about; the circle shows only
    // when a route is followed.
    EXPECT_EQ(LoadWithWarnings(table), "");
    CSplinePath path;
    m_graph.BuildPath(path, 0, 3);
    EXPECT_TRUE(path.IsEmpty());
    // From 2 towards 0 the table gives 1 and then 0, so the path has two points.
    m_graph.BuildPath(path, 2, 0);
    EXPECT_EQ(path.GetPointCount(), 2u) << "the other routes still lead home";

    CLineRecorder recorder;
    // The walk 0, 1, 0, 1 would never end by itself. It stops after as many lines as there are
    // waypoints, five here, since a route without repeats cannot be longer.
    m_graph.DrawRoute(0, 3);
    EXPECT_EQ(CLineRecorder::Lines().size(), 5u);
}

TEST_F(WaypointGraph, DrawsCrossesEdgesAndRoutesInWhiteAtTheirHeights)
{
    AddLine(m_lists);
    LoadToolTable();
    CLineRecorder recorder;
    m_graph.DrawWaypoints();
    EXPECT_EQ(CLineRecorder::Lines().size(), 5u * 3u);
    EXPECT_EQ(CLineRecorder::Lines()[0].to.y, 50.0f);

    // The recorder keeps adding lines, so it is cleared before each draw to let the counts and
    // positions refer to that draw alone.
    CLineRecorder::Lines().clear();
    m_graph.DrawEdges();
    ASSERT_EQ(CLineRecorder::Lines().size(), 3u);
    // Edges are drawn in list order, so the third line is the edge from waypoint 2 to 3.
    EXPECT_EQ(CLineRecorder::Lines()[2].from.x, 20.0f);
    EXPECT_EQ(CLineRecorder::Lines()[2].to.x, 30.0f);
    EXPECT_EQ(CLineRecorder::Lines()[2].to.y, 48.0f);

    CLineRecorder::Lines().clear();
    m_graph.DrawRoute(3, 0);
    ASSERT_EQ(CLineRecorder::Lines().size(), 3u);
    EXPECT_EQ(CLineRecorder::Lines()[0].from.x, 30.0f);
    EXPECT_EQ(CLineRecorder::Lines()[2].to.x, 0.0f);
    for (const SRecordedLine& line : CLineRecorder::Lines()) {
        EXPECT_EQ(line.argb, kDebugLineWhite);
    }
    CLineRecorder::Lines().clear();
    // The hop from 0 to 4 is -1, which reads as the destination, so one line goes straight there.
    // BuildPath gives an empty path for the same pair.
    m_graph.DrawRoute(0, 4);
    EXPECT_EQ(CLineRecorder::Lines().size(), 1u) << "an unreachable destination is drawn as one direct line";
}

}  // namespace
}  // namespace gd
