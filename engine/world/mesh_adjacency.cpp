/*
 * Finds the neighbours of the triangles in one material group by laying out their half-edges in a
 * scratch array and sorting it, so that edges over the same two vertices lie side by side. Each
 * such run is then paired on its own, which avoids comparing every edge with every other. The
 * result is indexed by half-edge and is mutual: when entry x holds y, entry y holds x. The scratch
 * array is freed before the return and the result passes to the caller.
 */
#include "engine/world/mesh_adjacency.h"

#include <algorithm>

#include "engine/core/error.h"
#include "engine/core/memory.h"
#include "engine/world/world_ids.h"

namespace ox {

namespace {

constexpr MemoryHint kHintBuild = kMemoryHintTemporary | kPluginIdMeshes;

struct HalfEdge {
    std::uint16_t from;
    std::uint16_t to;
    std::int32_t id;  // 3 × triangle + edge
};

// Both directions of an edge give one key: 7 to 3 and 3 to 7 are both 0x00030007.
std::uint32_t UndirectedKey(const HalfEdge& edge)
{
    const std::uint16_t low = std::min(edge.from, edge.to);
    const std::uint16_t high = std::max(edge.from, edge.to);
    return (std::uint32_t{low} << 16) | high;
}

// Pairs the half-edges of one undirected edge in triangle order.
void PairRun(const HalfEdge* run, std::int32_t count, std::int32_t* neighbours)
{
    for (std::int32_t i = 0; i < count; ++i) {
        for (std::int32_t j = 0; j < i; ++j) {
            const bool reversed = run[j].from == run[i].to && run[j].to == run[i].from;
            // Two edges of one triangle must not pair, as those of vertices 5, 9, 5 would. A taken
            // edge is skipped: if triangle 0 has 5 to 9 and triangles 1 and 2 both have 9 to 5,
            // triangle 1 gets the pair and triangle 2 stays without.
            if (reversed && run[j].id / 3 < run[i].id / 3 && neighbours[run[j].id] == kNoNeighbour) {
                neighbours[run[j].id] = run[i].id;
                neighbours[run[i].id] = run[j].id;
                break;
            }
        }
    }
}

}  // namespace

std::int32_t* MeshAdjacencyCreate(const MeshBuildTriangle* triangles, std::int32_t count)
{
    const std::size_t halfEdgeCount = 3 * static_cast<std::size_t>(count);
    auto* neighbours = static_cast<std::int32_t*>(MemoryAlloc(sizeof(std::int32_t) * halfEdgeCount, kHintBuild));
    auto* edges = static_cast<HalfEdge*>(MemoryAlloc(sizeof(HalfEdge) * halfEdgeCount, kHintBuild));
    if (!neighbours || !edges) {
        ErrorReport(kPluginIdWorldErrors, kErrorOutOfMemory);
        MemoryFree(neighbours);
        MemoryFree(edges);
        return nullptr;
    }
    for (std::int32_t t = 0; t < count; ++t) {
        for (std::int32_t e = 0; e < 3; ++e) {
            const std::int32_t id = 3 * t + e;
            edges[id] = HalfEdge{triangles[t].vertices[e], triangles[t].vertices[(e + 1) % 3], id};
            neighbours[id] = kNoNeighbour;
        }
    }
    // The id breaks ties because std::sort is not stable, and PairRun relies on ascending
    // triangles within a run.
    std::sort(edges, edges + halfEdgeCount, [](const HalfEdge& a, const HalfEdge& b) {
        const std::uint32_t ka = UndirectedKey(a);
        const std::uint32_t kb = UndirectedKey(b);
        return ka != kb ? ka < kb : a.id < b.id;
    });
    for (std::size_t start = 0; start < halfEdgeCount;) {
        std::size_t end = start + 1;
        while (end < halfEdgeCount && UndirectedKey(edges[end]) == UndirectedKey(edges[start])) {
            ++end;
        }
        PairRun(edges + start, static_cast<std::int32_t>(end - start), neighbours);
        start = end;
    }
    MemoryFree(edges);
    return neighbours;
}

}  // namespace ox
