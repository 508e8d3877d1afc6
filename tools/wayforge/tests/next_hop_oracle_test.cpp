// The tool builds its table with one search per source; these tests hold it to the shortest-path
// rule as written, one search per pair, on the samples, on random graphs full of ties and on a
// large generated grid.

#include "tools/wayforge/tests/tool_run.h"
#include "waypoint_tables/tests/literal_next_hop_rule.h"
#include "waypoint_tables/tests/waypoint_grid_script.h"
#include "waypoint_tables/waypoint_table_builder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <sstream>

namespace wayforge::testing {
namespace {

using waypoint_tables::CWaypointTableBuilder;
using waypoint_tables::SWaypoint;
using waypoint_tables::testing::CLiteralNextHopRule;
using waypoint_tables::testing::MakeGridScript;

// Builds in-process the graph the program reads from the script, for its edge lengths.
CWaypointTableBuilder BuildInProcess(const std::string& scriptPath)
{
    CWaypointTableBuilder builder;
    std::ostringstream diagnostics;
    EXPECT_TRUE(builder.Build(scriptPath.c_str(), diagnostics)) << diagnostics.str();
    return builder;
}

STable RunOnScript(const CTempFolder& folder)
{
    const SToolRun run = RunWayforge(folder);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return ParseTable(ReadFile(folder.Path("output.lut")));
}

TEST(NextHopOracle, ProgramMatchesTheRuleOnEverySample)
{
    size_t samples = 0;
    for (const auto& entry : std::filesystem::directory_iterator(WAYFORGE_SAMPLES)) {
        if (entry.path().extension() != ".lua") {
            continue;
        }
        SCOPED_TRACE(entry.path().string());
        ++samples;
        CTempFolder folder;
        std::filesystem::copy_file(entry.path(), folder.Path("input.lua"));
        const STable table = RunOnScript(folder);
        const CWaypointTableBuilder builder = BuildInProcess(entry.path().string());
        CLiteralNextHopRule rule(builder.WaypointCount(), builder.EdgeLengths());
        EXPECT_EQ(table.count, builder.WaypointCount());
        EXPECT_EQ(table.hops, rule.BuildNextHopTable());
    }
    EXPECT_GE(samples, 7u);
}

// Waypoints on a coarse lattice, so many edges have equal lengths and many routes tie. A quarter
// of the graphs lie on one line, where every length is a whole multiple of 10 and a long edge is often
// matched or beaten by a chain of short ones. Some waypoints coincide (zero-length edges link
// nothing), and edges repeat, loop and use every type. The graph is declared, not yet built.
CWaypointTableBuilder MakeRandomGraph(std::mt19937& random)
{
    CWaypointTableBuilder builder;
    const int32_t count = int32_t(1 + random() % 40);
    const bool onALine = random() % 4 == 0;
    const auto coordinate = [&random](uint32_t steps) { return float(10 * int32_t(random() % steps)); };
    for (int32_t index = 0; index < count; ++index) {
        SWaypoint waypoint{float(index), 0.0f, 0.0f, 0.0f, 5.0f};
        if (onALine) {
            waypoint.x = coordinate(12);
        } else {
            waypoint.x = coordinate(3);
            waypoint.y = random() % 8 == 0 ? coordinate(3) : 0.0f;
            waypoint.z = coordinate(3);
        }
        builder.AddWaypoint(waypoint);
    }
    const int32_t edges = int32_t(random() % (4 * uint32_t(count) + 1));
    for (int32_t edge = 0; edge < edges; ++edge) {
        // A waypoint id past the count resolves to waypoint 0, as an unknown id does.
        builder.AddEdge(edge, int32_t(random() % 4), int32_t(random() % (uint32_t(count) + 1)),
                        int32_t(random() % (uint32_t(count) + 1)));
    }
    builder.EndInput();
    return builder;
}

TEST(NextHopOracle, OneSearchPerSourceMatchesTheRuleOnRandomGraphsWithTies)
{
    std::mt19937 random(20261212);
    for (int graph = 0; graph < 1000; ++graph) {
        SCOPED_TRACE("graph " + std::to_string(graph));
        CWaypointTableBuilder builder = MakeRandomGraph(random);
        builder.SetSearchThreads(1);
        builder.BuildTables();
        CLiteralNextHopRule rule(builder.WaypointCount(), builder.EdgeLengths());
        ASSERT_EQ(std::vector<int32_t>(builder.NextHops().begin(), builder.NextHops().end()), rule.BuildNextHopTable());
    }
}

TEST(NextHopOracle, SearchesSpreadOverThreadsBuildTheTableOfOneThreadOnRandomGraphsWithTies)
{
    std::mt19937 random(20261212);
    // Every graph starts dozens of threads, each costing milliseconds under the sanitizers: a quarter
    // of the one-thread test's graphs keeps this test to seconds.
    for (int graph = 0; graph < 250; ++graph) {
        SCOPED_TRACE("graph " + std::to_string(graph));
        const CWaypointTableBuilder declared = MakeRandomGraph(random);
        CWaypointTableBuilder oneThread = declared;
        oneThread.SetSearchThreads(1);
        oneThread.BuildTables();
        // More threads than waypoints too: the surplus has no source to search.
        for (const int32_t threads : {2, 7, 64}) {
            CWaypointTableBuilder spread = declared;
            spread.SetSearchThreads(threads);
            spread.BuildTables();
            ASSERT_EQ(spread.NextHops(), oneThread.NextHops()) << threads << " threads";
        }
    }
}

TEST(NextHopOracle, ProgramMatchesTheRuleOnALargeGrid)
{
    constexpr int32_t kColumns = 50;
    constexpr int32_t kRows = 40;
    constexpr int32_t kCount = kColumns * kRows;
    CTempFolder folder;
    folder.Write("input.lua", MakeGridScript(kColumns, kRows, 7));
    const STable table = RunOnScript(folder);
    ASSERT_EQ(table.count, kCount);
    const CWaypointTableBuilder builder = BuildInProcess(folder.Path("input.lua"));
    ASSERT_EQ(table.hops, std::vector<int32_t>(builder.NextHops().begin(), builder.NextHops().end()));

    // The rule as written takes a full search per pair: hold a spread of pairs to it, corners
    // and far-apart pairs among them, where ties are most frequent.
    CLiteralNextHopRule rule(kCount, builder.EdgeLengths());
    std::mt19937 random(11);
    std::vector<std::pair<int32_t, int32_t>> pairs = {
        {0, kCount - 1}, {kCount - 1, 0}, {kColumns - 1, kCount - kColumns}};
    while (pairs.size() < 24) {
        pairs.emplace_back(int32_t(random() % kCount), int32_t(random() % kCount));
    }
    int32_t reachable = 0;
    for (const auto& [from, to] : pairs) {
        const int32_t expected = from == to ? from : rule.FindFirstHop(from, to);
        EXPECT_EQ(table.hops[size_t(from) * kCount + size_t(to)], expected) << from << " to " << to;
        reachable += expected >= 0 ? 1 : 0;
    }
    EXPECT_GT(reachable, 12);

    // Following the next hops from a source reaches every destination its row says is reachable.
    for (const int32_t from : {0, kCount / 2 + 7, kCount - 1}) {
        for (int32_t to = 0; to < kCount; ++to) {
            int32_t node = from;
            for (int32_t step = 0; step < kCount && node != to && node >= 0; ++step) {
                node = table.hops[size_t(node) * kCount + size_t(to)];
            }
            const bool reachable = table.hops[size_t(from) * kCount + size_t(to)] >= 0;
            ASSERT_EQ(node == to, reachable) << from << " to " << to;
        }
    }
}

}  // namespace
}  // namespace wayforge::testing
