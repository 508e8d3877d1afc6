/*
 * Turns a triangle list into strips, one group of equal material at a time, treating triangles as
 * a graph whose links are shared edges. For each group MeshBuildStripsFromGraph has the adjacency
 * built, lets the given pass chain triangles through successor and predecessor, and writes the
 * chains as strips joined into one index run. A pass only sets links, which BuildGroup has cleared
 * to -1 beforehand, and the writer relies on the two arrays mirroring each other. The greedy pass
 * makes the first chains; the improving pass runs it and then joins chains end to head.
 */
#include <cmath>

#include "engine/core/error.h"
#include "engine/core/memory.h"
#include "engine/world/mesh.h"
#include "engine/world/mesh_adjacency.h"
#include "engine/world/mesh_parts.h"
#include "engine/world/world_ids.h"

namespace ox {

namespace {

constexpr MemoryHint kHintBuild = kMemoryHintTemporary | kPluginIdMeshes;
// Raised to the settings' ratePower this gives the rate below which improving stops: power 1 gives
// 0.001, power 0 gives 1, which allows a single pass.
constexpr float kRateBase = 0.001f;

// Compares indices, not positions, so two vertices at the same place with different indices still
// make a triangle that is kept.
bool IsDegenerate(const MeshBuildTriangle& triangle)
{
    const std::uint16_t* v = triangle.vertices;
    return v[0] == v[1] || v[1] == v[2] || v[2] == v[0];
}

// Counts neighbours in the whole group, visited or not, so a triangle's count stays the same while
// paths are being linked.
std::int32_t NeighbourCount(const MeshStripGraph* graph, std::int32_t triangle)
{
    std::int32_t count = 0;
    for (std::int32_t edge = 0; edge < 3; ++edge) {
        count += graph->neighbours[3 * triangle + edge] >= 0;
    }
    return count;
}

bool Contains(const MeshBuildTriangle& triangle, std::uint16_t vertex)
{
    return triangle.vertices[0] == vertex || triangle.vertices[1] == vertex || triangle.vertices[2] == vertex;
}

// Writes one path of neighbouring triangles as a strip: the first triangle turned so that it ends
// with the edge it shares with the second, then each triangle's third vertex, after a swap (the
// second-to-last index again) when the next triangle lies across the other edge.
bool WritePath(const MeshBuildTriangle* triangles, const MeshStripGraph* graph, std::int32_t head, MeshIndices* out)
{
    const std::uint16_t* v = triangles[head].vertices;
    // Edge e runs from vertex e to vertex e + 1. The search stops at 2 without testing it, since a
    // linked second triangle must lie across one of the three edges. With vertices 7, 8, 9 and the
    // second triangle across edge 1, the strip opens 7, 8, 9; a path of one triangle keeps edge 0
    // and opens 9, 7, 8.
    std::int32_t shared = 0;
    const std::int32_t second = graph->successor[head];
    while (second >= 0 && shared < 2 && graph->neighbours[3 * head + shared] != second) {
        ++shared;
    }
    std::uint16_t p = v[shared];
    std::uint16_t q = v[(shared + 1) % 3];
    if (!MeshIndicesAppend(out, v[(shared + 2) % 3]) || !MeshIndicesAppend(out, p) || !MeshIndicesAppend(out, q)) {
        return false;
    }
    for (std::int32_t t = second; t >= 0; t = graph->successor[t]) {
        const MeshBuildTriangle& triangle = triangles[t];
        // p and q are the strip's last two indices and also the edge shared with the previous
        // triangle. Degenerate triangles were dropped earlier, so one of the three distinct
        // vertices is neither of them.
        std::uint16_t third = triangle.vertices[0];
        for (const std::uint16_t vertex : triangle.vertices) {
            if (vertex != p && vertex != q) {
                third = vertex;
                break;
            }
        }
        const std::int32_t next = graph->successor[t];
        // Without a swap the next triangle must share the edge q, third. With p = 1, q = 2, third
        // = 3 and the next triangle across 1, 3, the strip gets 1 and then 3, so it ends 1, 2, 1,
        // 3 and the open edge is 1, 3; p stays as it is in that case.
        const bool turn = next >= 0 && !(Contains(triangles[next], q) && Contains(triangles[next], third));
        if ((turn && !MeshIndicesAppend(out, p)) || !MeshIndicesAppend(out, third)) {
            return false;
        }
        if (!turn) {
            p = q;
        }
        q = third;
    }
    return true;
}

// Every path as a strip, joined by repeating the last index and the next path's first. A triangle
// left on a cycle by a pass starts a path of its own.
bool WriteStrips(const MeshBuildTriangle* triangles, MeshStripGraph* graph, std::uint8_t* written, MeshIndices* path,
                 MeshIndices* out)
{
    // Round 0 writes the paths that have a head. What is still unwritten in round 1 can only lie
    // on a cycle, where every triangle has a predecessor.
    for (std::int32_t round = 0; round < 2; ++round) {
        for (std::int32_t t = 0; t < graph->triangleCount; ++t) {
            if (written[t] || (round == 0 && graph->predecessor[t] >= 0)) {
                continue;
            }
            // Cutting the link into t opens the cycle. WritePath follows successors until -1 and
            // would otherwise go round without end.
            if (graph->predecessor[t] >= 0) {
                graph->successor[graph->predecessor[t]] = -1;
                graph->predecessor[t] = -1;
            }
            path->count = 0;
            if (!WritePath(triangles, graph, t, path)) {
                return false;
            }
            // Strips 0, 1, 2 and 5, 6, 7 become 0, 1, 2, 2, 5, 5, 6, 7: each triangle across the
            // seam repeats an index and so covers no area.
            if (out->count > 0 &&
                (!MeshIndicesAppend(out, out->indices[out->count - 1]) || !MeshIndicesAppend(out, path->indices[0]))) {
                return false;
            }
            for (std::uint32_t i = 0; i < path->count; ++i) {
                if (!MeshIndicesAppend(out, path->indices[i])) {
                    return false;
                }
            }
            for (std::int32_t s = t; s >= 0 && !written[s]; s = graph->successor[s]) {
                written[s] = 1;
            }
        }
    }
    return true;
}

// Walks the triangles from the fewest neighbours up, each path going on to the unvisited neighbour
// with the fewest neighbours.
void LinkGreedily(MeshStripGraph* graph, std::uint8_t* visited)
{
    // Triangles with few neighbours are the easiest to leave stranded, so they start paths first.
    // The four counts cover every triangle, and one without neighbours becomes a path of its own.
    for (std::int32_t count = 0; count <= 3; ++count) {
        for (std::int32_t t = 0; t < graph->triangleCount; ++t) {
            if (visited[t] || NeighbourCount(graph, t) != count) {
                continue;
            }
            visited[t] = 1;
            for (std::int32_t current = t;;) {
                std::int32_t best = -1;
                for (std::int32_t edge = 0; edge < 3; ++edge) {
                    const std::int32_t n = graph->neighbours[3 * current + edge];
                    // The strict comparison leaves a tie with the lower edge. Visited triangles
                    // are refused, so paths never cross or close into a cycle.
                    if (n >= 0 && !visited[n] && (best < 0 || NeighbourCount(graph, n) < NeighbourCount(graph, best))) {
                        best = n;
                    }
                }
                if (best < 0) {
                    break;
                }
                graph->successor[current] = best;
                graph->predecessor[best] = current;
                visited[best] = 1;
                current = best;
            }
        }
    }
}

// One improving pass: each path end that borders the head of another path not yet changed in this
// pass is joined to it. The number of joins.
std::int32_t JoinNeighbouringPaths(MeshStripGraph* graph, std::int32_t* pathOf, std::uint8_t* changed)
{
    // A triangle on a cycle is reached from no head, so it keeps itself as its path and pathOf
    // holds a valid index for everyone.
    for (std::int32_t t = 0; t < graph->triangleCount; ++t) {
        pathOf[t] = t;
    }
    for (std::int32_t t = 0; t < graph->triangleCount; ++t) {
        if (graph->predecessor[t] < 0) {
            for (std::int32_t s = t; s >= 0; s = graph->successor[s]) {
                pathOf[s] = t;
            }
            // The flag is kept under the path's head, the only index of a path that pathOf yields,
            // so clearing the heads resets the whole pass.
            changed[t] = 0;
        }
    }
    std::int32_t joins = 0;
    for (std::int32_t end = 0; end < graph->triangleCount; ++end) {
        if (graph->successor[end] >= 0 || changed[pathOf[end]]) {
            continue;
        }
        for (std::int32_t edge = 0; edge < 3; ++edge) {
            const std::int32_t head = graph->neighbours[3 * end + edge];
            // Refusing the end's own path keeps the join from closing a cycle. pathOf isn't
            // updated after a join; the changed flags make that harmless by keeping both paths out
            // of further joins. With A, B and C in a row, A takes B now and C has to wait for the
            // next pass.
            if (head < 0 || graph->predecessor[head] >= 0 || pathOf[head] == pathOf[end] || changed[pathOf[head]]) {
                continue;
            }
            changed[pathOf[end]] = 1;
            changed[pathOf[head]] = 1;
            graph->successor[end] = head;
            graph->predecessor[head] = end;
            ++joins;
            break;
        }
    }
    return joins;
}

// Working arrays sized for the whole list and reused by each group, whose triangles are numbered
// from 0; neighbours holds three entries per triangle.
struct GraphArrays {
    std::int32_t* neighbours;
    std::int32_t* successor;
    std::int32_t* predecessor;
    std::uint8_t* flags;
    MeshIndices* path;
};

bool BuildGroup(const MeshBuildTriangle* triangles, std::int32_t count, const MeshGraphPass* pass,
                const GraphArrays& arrays, MeshIndices* out)
{
    std::int32_t* halfEdges = MeshAdjacencyCreate(triangles, count);
    if (!halfEdges) {
        return false;
    }
    // Half-edge 7 is edge 1 of triangle 2, and 7 / 3 gives 2. The sign is tested first because -1
    // / 3 is 0 and would name triangle 0 as a neighbour.
    for (std::int32_t i = 0; i < 3 * count; ++i) {
        arrays.neighbours[i] = halfEdges[i] >= 0 ? halfEdges[i] / 3 : -1;
    }
    MemoryFree(halfEdges);
    for (std::int32_t t = 0; t < count; ++t) {
        arrays.successor[t] = -1;
        arrays.predecessor[t] = -1;
    }
    MeshStripGraph graph{count, arrays.neighbours, arrays.successor, arrays.predecessor};
    if (!pass->run(&graph, pass->data)) {
        return false;
    }
    for (std::int32_t t = 0; t < count; ++t) {
        arrays.flags[t] = 0;
    }
    return WriteStrips(triangles, &graph, arrays.flags, arrays.path, out);
}

}  // namespace

// Needs all links at -1 on entry, since it writes only the links it makes. The extra byte keeps
// the request above zero for an empty graph.
bool MeshGraphPassGreedy(MeshStripGraph* graph, void*)
{
    auto* visited =
        static_cast<std::uint8_t*>(MemoryCalloc(static_cast<std::size_t>(graph->triangleCount) + 1, 1, kHintBuild));
    if (!visited) {
        ErrorReport(kPluginIdWorldErrors, kErrorOutOfMemory);
        return false;
    }
    LinkGreedily(graph, visited);
    MemoryFree(visited);
    return true;
}

// Starts from the greedy paths and joins them until a pass finds nothing, mostPasses is used up or
// the smoothed join rate gets too low. With mostPasses at 0 the greedy result stands.
bool MeshGraphPassImprove(MeshStripGraph* graph, void* data)
{
    const auto* settings = static_cast<const MeshGraphImproverSettings*>(data);
    const std::size_t n = static_cast<std::size_t>(graph->triangleCount) + 1;
    auto* pathOf = static_cast<std::int32_t*>(MemoryAlloc(sizeof(std::int32_t) * n, kHintBuild));
    auto* changed = static_cast<std::uint8_t*>(MemoryCalloc(n, 1, kHintBuild));
    if (!pathOf || !changed || !MeshGraphPassGreedy(graph, nullptr)) {
        ErrorReport(kPluginIdWorldErrors, kErrorOutOfMemory);
        MemoryFree(pathOf);
        MemoryFree(changed);
        return false;
    }
    const float threshold = std::pow(kRateBase, settings->ratePower);
    float smoothedRate = 1.0f;
    for (std::int32_t pass = 0; pass < settings->mostPasses && smoothedRate >= threshold; ++pass) {
        const std::int32_t joins = JoinNeighbouringPaths(graph, pathOf, changed);
        // Averages the old rate with this pass's joins per triangle, so one poor pass doesn't end
        // the work at once. With n = 100 and 10 joins, the first pass takes the rate from 1 to
        // 0.55.
        smoothedRate = 0.5f * smoothedRate + 0.5f * static_cast<float>(joins) / static_cast<float>(n);
        if (joins == 0) {
            break;
        }
    }
    MemoryFree(pathOf);
    MemoryFree(changed);
    return true;
}

MeshHeader* MeshBuildStripsFromGraph(MeshBuildList* list, void* data)
{
    const auto* pass = static_cast<const MeshGraphPass*>(data);
    // Packs the list in place, so the caller's list comes back shorter and, after the sort, in
    // another order. This has to come first: WritePath depends on three distinct vertices, and the
    // group count must not include a group that vanishes.
    std::int32_t kept = 0;
    for (std::int32_t i = 0; i < list->count; ++i) {
        if (!IsDegenerate(list->triangles[i])) {
            list->triangles[kept++] = list->triangles[i];
        }
    }
    list->count = kept;
    MeshSortByMaterial(list);
    const std::int32_t groups = MeshGroupCount(list);
    const std::size_t n = static_cast<std::size_t>(kept) + 1;
    MeshPart* parts = MeshPartsCreate(groups);
    MeshIndices path{nullptr, 0, 0};
    GraphArrays arrays{static_cast<std::int32_t*>(MemoryAlloc(3 * sizeof(std::int32_t) * n, kHintBuild)),
                       static_cast<std::int32_t*>(MemoryAlloc(sizeof(std::int32_t) * n, kHintBuild)),
                       static_cast<std::int32_t*>(MemoryAlloc(sizeof(std::int32_t) * n, kHintBuild)),
                       static_cast<std::uint8_t*>(MemoryAlloc(n, kHintBuild)), &path};
    bool built = parts && arrays.neighbours && arrays.successor && arrays.predecessor && arrays.flags;
    if (parts && !built) {
        ErrorReport(kPluginIdWorldErrors, kErrorOutOfMemory);
    }
    std::int32_t part = 0;
    for (std::int32_t start = 0; built && start < list->count; ++part) {
        const std::int32_t end = MeshGroupEnd(list, start);
        parts[part].material = list->triangles[start].material;
        // The pass sees only this group's triangles, so no strip runs across a change of material.
        built = BuildGroup(list->triangles + start, end - start, pass, arrays, &parts[part].indices);
        start = end;
    }
    MeshHeader* header = built ? MeshHeaderAssemble(kMeshHeaderStrips, parts, groups) : nullptr;
    MemoryFree(arrays.neighbours);
    MemoryFree(arrays.successor);
    MemoryFree(arrays.predecessor);
    MemoryFree(arrays.flags);
    MeshIndicesFree(&path);
    MeshPartsDestroy(parts, groups);
    return header;
}

}  // namespace ox
