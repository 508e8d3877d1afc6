#pragma once
// What a generated graph connects: the waypoints a route can reach from a start.

#include "content/builder/level_layout.h"

#include <queue>
#include <utility>
#include <vector>

namespace content::testing {

// The indices reachable from the start over the edges (1-based ids), both ways unless one-way.
inline std::vector<bool> Reachable(const SGraph& graph, std::size_t start)
{
    std::vector<bool> seen(graph.waypoints.size(), false);
    std::queue<std::size_t> next;
    seen[start] = true;
    next.push(start);
    while (!next.empty()) {
        const std::size_t at = next.front();
        next.pop();
        for (const SEdge& edge : graph.edges) {
            const std::size_t from = static_cast<std::size_t>(edge.from - 1);
            const std::size_t to = static_cast<std::size_t>(edge.to - 1);
            for (const auto& [a, b] : {std::pair{from, to}, std::pair{to, from}}) {
                if (a == at && !seen[b] && (edge.type == 0 || a == from)) {
                    seen[b] = true;
                    next.push(b);
                }
            }
        }
    }
    return seen;
}

}  // namespace content::testing
