#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Reads a next-hop table file (.lut): the text written by the waypoint table tool, a count N and then
// N x N decimal next hops row by row, with any white space between values (CR LF line ends included).
// Values are read as 64-bit integers, so a 32-bit overflow cannot pass as a valid index.
//
// A table is refused, with nothing kept, when its count is not a number or differs from the graph's
// waypoint count, or when a value is not a number or lies outside -1..N-1: a table that names
// waypoints the graph does not have would send its queries off the graph. A table that ends early is
// kept, its missing entries -1 (the destination is then taken as the next hop), and says so.
namespace gd {

enum class ENextHopTableStatus {
    kComplete,
    kShort,    // fewer than N x N values: the rest read as -1
    kRefused,  // see the reason
};

struct SNextHopTable {
    ENextHopTableStatus status = ENextHopTableStatus::kRefused;
    std::string reason;              // why it was refused or is short
    std::vector<std::int32_t> hops;  // N x N, row-major by (from, to); empty when refused
};

SNextHopTable ReadNextHopTable(std::FILE* file, std::int32_t waypointCount);

}  // namespace gd
