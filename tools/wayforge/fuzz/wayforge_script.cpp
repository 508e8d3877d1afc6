// Feeds arbitrary scripts to the parser and, for graphs small enough, holds the table built with
// one search per source to the shortest-path rule as written.

#include "waypoint_tables/tests/literal_next_hop_rule.h"
#include "waypoint_tables/waypoint_table_builder.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace {
constexpr int32_t kLargestCheckedGraph = 24;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > 8192) {
        return 0;
    }
    std::FILE* input = fmemopen(const_cast<uint8_t*>(data), size, "r");
    if (!input) {
        return 0;
    }
    waypoint_tables::CWaypointTableBuilder builder;
    std::ostringstream diagnostics;
    const bool parsed = builder.ParseInput(input, "input.lua", diagnostics);
    std::fclose(input);
    if (!parsed || builder.WaypointCount() > kLargestCheckedGraph) {
        return 0;
    }
    builder.BuildTables();
    waypoint_tables::testing::CLiteralNextHopRule rule(builder.WaypointCount(), builder.EdgeLengths());
    if (std::vector<int32_t>(builder.NextHops().begin(), builder.NextHops().end()) != rule.BuildNextHopTable()) {
        std::abort();
    }
    return 0;
}
