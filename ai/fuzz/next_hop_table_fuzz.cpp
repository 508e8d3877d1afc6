// Reads any bytes as a next-hop table file, for the waypoint count the file itself names (when small)
// and for one that differs, and holds every table kept to its promise: N x N entries in -1..N-1.

#include "ai/next_hop_table_reader.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr long long kLargestCount = 512;

void ReadAndCheck(const std::uint8_t* data, std::size_t size, std::int32_t count)
{
    std::FILE* file = fmemopen(const_cast<std::uint8_t*>(data), size, "r");
    if (!file) {
        return;
    }
    const gd::SNextHopTable table = gd::ReadNextHopTable(file, count);
    std::fclose(file);
    if (table.status == gd::ENextHopTableStatus::kRefused) {
        if (!table.hops.empty() || table.reason.empty()) {
            std::abort();
        }
        return;
    }
    if (table.hops.size() != std::size_t(count) * std::size_t(count)) {
        std::abort();
    }
    for (const std::int32_t hop : table.hops) {
        if (hop < -1 || hop >= count) {
            std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    char head[32] = {};
    std::memcpy(head, data, size < sizeof head - 1 ? size : sizeof head - 1);
    long long named = 0;
    if (std::sscanf(head, "%lld", &named) != 1 || named < 0 || named > kLargestCount) {
        named = 3;
    }
    ReadAndCheck(data, size, static_cast<std::int32_t>(named));
    ReadAndCheck(data, size, static_cast<std::int32_t>(named + 1));
    return 0;
}
