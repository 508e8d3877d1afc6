// The two route queries of the AI on the 2,000-waypoint grid, each beside what it replaces:
// FindNearestWaypoint (x-z buckets) against a scan of every waypoint, and BuildPath (next-hop table
// look-ups) against a single-pair shortest-path search made at query time. Both paths are filled
// into a spline path with its tangents, so the two sides do the same work apart from the search.

#include "ai/tests/world_graph_lists.h"
#include "ai/waypoint_graph.h"
#include "engine/core/engine.h"
#include "engine/d3d9/d3d9_device.h"
#include "waypoint_tables/tests/waypoint_grid_script.h"
#include "world/spline_path.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <queue>
#include <random>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// 50 by 40 makes the 2,000 waypoints, and the loaded table is checked against this product.
constexpr int kColumns = 50;
constexpr int kRows = 40;
// Queries are drawn in advance and cycled through, which keeps the cost of random numbers out of
// the timed loops.
constexpr std::size_t kQueries = 1024;

// Spline lengths come from the engine's table square roots.
void StartEngine()
{
    ::setenv("SKARNHOLM_VIDEO", "null", 1);
    // The driver is chosen before the engine is initialised, opened and started. The || chain
    // keeps that order and stops at the first step that fails.
    ox::EngineSetDriver(ox::D3D9GetEngineDriver());
    ox::EngineOpenParams params{nullptr};
    if (!ox::EngineInit(nullptr, 0, 0x400000) || !ox::EngineOpen(&params) || !ox::EngineStart()) {
        throw std::runtime_error("cannot start the engine");
    }
}

struct SNeighbour {
    std::int32_t node;
    double length;
};

// The grid loaded as the game loads it, with the edge lengths of the tool's rule beside it.
struct SGrid {
    gd::CWaypointGraph graph;
    // Indexed by the waypoint an edge leaves; only the search uses it.
    std::vector<std::vector<SNeighbour>> neighbours;
    std::vector<std::pair<int, int>> pairs;
    std::vector<gd::Vec3> positions;

    SGrid()
    {
        StartEngine();
        CWorldGraphLists lists(gd::kGraphRoadWarrior);
        lists.AddScript(waypoint_tables::testing::MakeGridScript(kColumns, kRows, 7));
        std::string folder = (std::filesystem::temp_directory_path() / "skarnholm-bench-XXXXXX").string();
        if (!mkdtemp(folder.data())) {
            throw std::runtime_error("cannot make a temporary folder");
        }
        const std::string table = folder + "/RoadWarriorWaypoints.lut";
        if (!lists.WriteToolTable(table)) {
            throw std::runtime_error("cannot write the table");
        }
        graph.LoadTable(table.c_str(), gd::kGraphRoadWarrior);
        // The table is needed only for the load, so the folder goes before the count check that
        // may throw.
        std::filesystem::remove_all(folder);
        const int count = graph.GetWaypointCount();
        if (count != kColumns * kRows) {
            throw std::runtime_error("the table did not load");
        }
        const auto& lengths = lists.Builder().EdgeLengths();
        neighbours.resize(std::size_t(count));
        for (int from = 0; from < count; ++from) {
            for (int to = 0; to < count; ++to) {
                // The lengths form one flat table with a row for each starting waypoint: with
                // 2,000 waypoints, the edge from 3 to 5 is entry 3 * 2,000 + 5 = 6,005.
                const double length = lengths[std::size_t(from) * std::size_t(count) + std::size_t(to)];
                // Only positive entries are edges. The search depends on this, since it treats a
                // waypoint's distance as final when it is first taken from the queue.
                if (length > 0.0) {
                    neighbours[std::size_t(from)].push_back({to, length});
                }
            }
        }
        // A fixed seed repeats the same queries from run to run, and both sides of each comparison
        // read the same lists.
        std::mt19937 random(3);
        std::uniform_int_distribution<int> node(0, count - 1);
        // The ranges follow the grid's size: x runs from -50 to 540 and z from -50 to 440.
        std::uniform_real_distribution<float> x(-50.0f, 10.0f * kColumns + 40.0f);
        std::uniform_real_distribution<float> z(-50.0f, 10.0f * kRows + 40.0f);
        for (std::size_t i = 0; i < kQueries; ++i) {
            pairs.emplace_back(node(random), node(random));
            positions.emplace_back(x(random), 0.0f, z(random));
        }
    }
};

// Built on the first call and then shared. Each benchmark calls it before its loop, so starting
// the engine and loading the table are not timed.
SGrid& Grid()
{
    static SGrid grid;
    return grid;
}

// Compares squared distances, which order the waypoints as the distances would without a square
// root. The strict comparison keeps the lowest index on a tie. With an empty list, or nothing
// nearer than 10,000 units (the root of the starting value), the answer is 0.
int NearestByScan(const std::vector<gd::SWaypoint>& waypoints, const gd::Vec3& p)
{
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

// Dijkstra from a, stopping when b is settled; the route then fills the path as BuildPath does.
void BuildPathBySearch(const SGrid& grid, gd::CSplinePath& path, int a, int b)
{
    // Cleared first, so the early return below leaves an empty path rather than the previous
    // query's points.
    path.Clear();
    const std::size_t count = grid.neighbours.size();
    // A million stands for unreached, so a route has to be shorter than that to be recorded.
    std::vector<double> distance(count, 1000000.0);
    std::vector<std::int32_t> predecessor(count, -1);
    using Entry = std::pair<double, std::int32_t>;
    // std::greater puts the smallest distance on top; the default order would give the largest.
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
    distance[std::size_t(a)] = 0.0;
    open.push({0.0, a});
    while (!open.empty()) {
        const auto [d, node] = open.top();
        open.pop();
        if (node == b) {
            break;
        }
        // Entries are not removed when a shorter way is found. A waypoint queued at 12 and later
        // at 9 comes out at 9 first, and the entry at 12 is skipped here.
        if (d > distance[std::size_t(node)]) {
            continue;
        }
        for (const SNeighbour& next : grid.neighbours[std::size_t(node)]) {
            const double through = d + next.length;
            if (through < distance[std::size_t(next.node)]) {
                distance[std::size_t(next.node)] = through;
                predecessor[std::size_t(next.node)] = node;
                open.push({through, next.node});
            }
        }
    }
    // Nothing is added when start and goal are the same, when the goal was not reached, or when it
    // comes directly after the start.
    if (a == b || predecessor[std::size_t(b)] == -1 || predecessor[std::size_t(b)] == a) {
        return;
    }
    std::vector<std::int32_t> route;
    // Walks back from the goal and stops before adding the start. For a route a, 5, 8, b it
    // collects b, 8, 5, and the reversed loop below adds 5, 8, b.
    for (std::int32_t node = b; node != a; node = predecessor[std::size_t(node)]) {
        route.push_back(node);
    }
    const std::vector<gd::SWaypoint>& waypoints = grid.graph.GetWaypoints();
    for (auto node = route.rbegin(); node != route.rend(); ++node) {
        const gd::SWaypoint& waypoint = waypoints[std::size_t(*node)];
        path.AddPoint(gd::Vec3(waypoint.x, 0.0f, waypoint.z));
    }
    // Comes after the loop, so the tangents are worked out with all the points in place.
    path.BuildTangents();
}

void FindNearestWaypoint(benchmark::State& state)
{
    const SGrid& grid = Grid();
    std::size_t query = 0;
    for (auto _ : state) {
        // Keeps the result in use, so the compiler cannot drop the query as dead code.
        benchmark::DoNotOptimize(grid.graph.FindNearestWaypoint(grid.positions[query]));
        query = (query + 1) % kQueries;
    }
}

void NearestByBruteForceScan(benchmark::State& state)
{
    const SGrid& grid = Grid();
    std::size_t query = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(NearestByScan(grid.graph.GetWaypoints(), grid.positions[query]));
        query = (query + 1) % kQueries;
    }
}

void BuildPathFromTable(benchmark::State& state)
{
    const SGrid& grid = Grid();
    gd::CSplinePath path;
    std::size_t query = 0;
    for (auto _ : state) {
        // The path object is reused from query to query, as in the search benchmark, so neither
        // side times its construction.
        grid.graph.BuildPath(path, grid.pairs[query].first, grid.pairs[query].second);
        benchmark::DoNotOptimize(path.GetPointCount());
        query = (query + 1) % kQueries;
    }
}

void BuildPathBySinglePairSearch(benchmark::State& state)
{
    const SGrid& grid = Grid();
    gd::CSplinePath path;
    std::size_t query = 0;
    for (auto _ : state) {
        // The search makes its distance list, predecessor list and queue anew on each call, so
        // their allocation is part of the measured time.
        BuildPathBySearch(grid, path, grid.pairs[query].first, grid.pairs[query].second);
        benchmark::DoNotOptimize(path.GetPointCount());
        query = (query + 1) % kQueries;
    }
}

}  // namespace

// The unit affects only how times are shown. Both sides of a pair use the same one, so their
// figures can be compared directly.
BENCHMARK(FindNearestWaypoint)->Unit(benchmark::kNanosecond);
BENCHMARK(NearestByBruteForceScan)->Unit(benchmark::kNanosecond);
BENCHMARK(BuildPathFromTable)->Unit(benchmark::kMicrosecond);
BENCHMARK(BuildPathBySinglePairSearch)->Unit(benchmark::kMicrosecond);
