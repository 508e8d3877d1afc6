// The builder's whole work (reading the script, edge lengths, next-hop table) on generated grids, on
// every core and on one thread; the whole tool's run as a user starts it (input.lua read from its file,
// the table built, formatted and written to output.lut) on every core beside one thread; and the
// shortest-path rule as written (one full search per pair) on the grids it can finish. Work on several
// threads is timed by the wall clock.

#include "waypoint_tables/tests/literal_next_hop_rule.h"
#include "waypoint_tables/tests/waypoint_grid_script.h"
#include "waypoint_tables/waypoint_table_builder.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

// Grid sides giving the benchmarked waypoint counts.
std::pair<int32_t, int32_t> GridFor(int64_t count)
{
    switch (count) {
    case 100:
        return {10, 10};
    case 200:
        return {20, 10};
    case 500:
        return {25, 20};
    case 1000:
        return {40, 25};
    case 2000:
        return {50, 40};
    default:
        throw std::invalid_argument("no grid for this count");
    }
}

// The script goes to an unnamed temporary file that the builder reads as it reads input.lua.
std::FILE* ScriptFile(const std::string& script)
{
    std::FILE* file = std::tmpfile();
    if (!file || std::fwrite(script.data(), 1, script.size(), file) != script.size()) {
        throw std::runtime_error("cannot write the grid script");
    }
    return file;
}

std::FILE* GridScriptFile(int64_t count)
{
    const auto [columns, rows] = GridFor(count);
    return ScriptFile(waypoint_tables::testing::MakeGridScript(columns, rows, 7));
}

waypoint_tables::CWaypointTableBuilder BuildFrom(std::FILE* script, int32_t threads = 0)
{
    std::rewind(script);
    waypoint_tables::CWaypointTableBuilder builder;
    builder.SetSearchThreads(threads);
    std::ostringstream diagnostics;
    if (!builder.ParseInput(script, "input.lua", diagnostics)) {
        throw std::runtime_error("cannot read the grid script");
    }
    builder.BuildTables();
    return builder;
}

void ToolBuild(benchmark::State& state)
{
    std::FILE* script = GridScriptFile(state.range(0));
    for (auto _ : state) {
        waypoint_tables::CWaypointTableBuilder builder = BuildFrom(script);
        benchmark::DoNotOptimize(builder.NextHops().data());
    }
    std::fclose(script);
}

// 2,025 waypoints, a 45 x 45 grid with four neighbours each; threads 0 is one per core.
void FourNeighbourGrid(benchmark::State& state)
{
    std::FILE* script = ScriptFile(waypoint_tables::testing::MakeGridScript(45, 45, 7, false));
    for (auto _ : state) {
        waypoint_tables::CWaypointTableBuilder builder = BuildFrom(script, int32_t(state.range(0)));
        benchmark::DoNotOptimize(builder.NextHops().data());
    }
    std::fclose(script);
}

// The tool's run on the 45 x 45 grid: input.lua and output.lut in a folder of their own.
void WholeTool(benchmark::State& state)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "wayforge_bench";
    std::filesystem::create_directories(folder);
    const std::string input = (folder / "input.lua").string();
    const std::string output = (folder / "output.lut").string();
    std::ofstream(input, std::ios::binary) << waypoint_tables::testing::MakeGridScript(45, 45, 7, false);
    for (auto _ : state) {
        waypoint_tables::CWaypointTableBuilder builder;
        builder.SetSearchThreads(int32_t(state.range(0)));
        std::ostringstream diagnostics;
        if (!builder.Build(input.c_str(), diagnostics) || !builder.WriteTable(output.c_str(), diagnostics)) {
            state.SkipWithError(diagnostics.str().c_str());
            break;
        }
    }
    state.counters["table_bytes"] = double(std::filesystem::file_size(output));
    std::filesystem::remove_all(folder);
}

void LiteralRule(benchmark::State& state)
{
    std::FILE* script = GridScriptFile(state.range(0));
    const waypoint_tables::CWaypointTableBuilder builder = BuildFrom(script);
    std::fclose(script);
    for (auto _ : state) {
        waypoint_tables::testing::CLiteralNextHopRule rule(builder.WaypointCount(), builder.EdgeLengths());
        const std::vector<int32_t> table = rule.BuildNextHopTable();
        benchmark::DoNotOptimize(table.data());
    }
}

}  // namespace

BENCHMARK(ToolBuild)->Arg(100)->Arg(200)->Arg(500)->Arg(1000)->Arg(2000)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(FourNeighbourGrid)->ArgName("threads")->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(WholeTool)->ArgName("threads")->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);
// The rule as written grows with the fourth power of the count: 500 waypoints take about a minute,
// 1,000 about twenty-five.
BENCHMARK(LiteralRule)->Arg(100)->Arg(200)->Arg(500)->Iterations(1)->Unit(benchmark::kMillisecond);
