#include "engine/worldbuilder/winged_edge_loops.h"

#include <algorithm>
#include <cmath>

#include "engine/core/vector_math.h"
#include "engine/worldbuilder/conditioning_parameters.h"

namespace ox {

namespace {

const Vector3& PositionOf(const WingedEdgeMesh* winged, std::int32_t vertex)
{
    return winged->mesh->vertices[vertex].position;
}

// The straight run through the vertex at the end of the half-edge is long against the rest of its
// polygon when it is longer than the polygon reaches away from the run's line: a thin polygon along
// the run, whose triangles would otherwise be slivers fanning out from the vertex.
bool RunIsLong(const WingedEdgeMesh* winged, std::int32_t incoming)
{
    const WingedHalfEdge* edges = winged->halfEdges.items;
    const Vector3& from = PositionOf(winged, WingedEdgeStart(winged, incoming));
    const Vector3 run = Vector3Difference(PositionOf(winged, edges[edges[incoming].next].vertex), from);
    const float length = std::sqrt(Vector3Dot(run, run));
    const Vector3 along = Vector3Scaled(run, 1.0f / length);
    float reach = 0.0f;
    std::int32_t h = incoming;
    do {
        const Vector3 offset = Vector3Difference(PositionOf(winged, edges[h].vertex), from);
        const Vector3 across = Vector3Difference(offset, Vector3Scaled(along, Vector3Dot(offset, along)));
        reach = std::max(reach, std::sqrt(Vector3Dot(across, across)));
        h = edges[h].next;
    } while (h != incoming);
    return length > reach;
}

void MakeOpen(WingedEdgeMesh* winged, std::int32_t halfEdge)
{
    winged->halfEdges.items[halfEdge].twin = kNoHalfEdge;
    winged->halfEdges.items[halfEdge].kind = kEdgeOpen;
}

// A face whose loop through the half-edge has shrunk below three edges goes: with two edges, the
// half-edges on either side of it become each other's twins; an edge left without a twin is open.
void DissolveIfDegenerate(WingedEdgeMesh* winged, std::int32_t halfEdge)
{
    WingedHalfEdge* edges = winged->halfEdges.items;
    const std::int32_t other = edges[halfEdge].next;
    if (edges[other].next != halfEdge && other != halfEdge) {
        return;
    }
    winged->faces.items[edges[halfEdge].face].stamp = kRemovedByDissolve;
    edges[halfEdge].state = kRemovedByDissolve;
    edges[other].state = kRemovedByDissolve;
    const std::int32_t twinA = edges[halfEdge].twin;
    const std::int32_t twinB = other == halfEdge ? kNoHalfEdge : edges[other].twin;
    if (twinA == other) {
        return;
    }
    if (twinA != kNoHalfEdge && twinB != kNoHalfEdge) {
        WingedEdgePair(winged, twinA, twinB);
    } else if (twinA != kNoHalfEdge) {
        MakeOpen(winged, twinA);
    } else if (twinB != kNoHalfEdge) {
        MakeOpen(winged, twinB);
    }
}

// Takes the half-edge after the given one out of its loop: the given one then runs on to where the
// removed one ended.
void Absorb(WingedEdgeMesh* winged, std::int32_t kept)
{
    WingedHalfEdge* edges = winged->halfEdges.items;
    const std::int32_t gone = edges[kept].next;
    edges[kept].vertex = edges[gone].vertex;
    edges[kept].next = edges[gone].next;
    edges[edges[gone].next].previous = kept;
    edges[gone].state = kRemovedByStraightRun;
    winged->faces.items[edges[kept].face].halfEdge = kept;
}

}  // namespace

std::int32_t WingedEdgeLoopLength(const WingedEdgeMesh* winged, std::int32_t halfEdge)
{
    std::int32_t length = 0;
    std::int32_t h = halfEdge;
    do {
        ++length;
        h = winged->halfEdges.items[h].next;
    } while (h != halfEdge && length <= winged->halfEdges.count);
    return length;
}

void WingedEdgePair(WingedEdgeMesh* winged, std::int32_t a, std::int32_t b)
{
    WingedHalfEdge* edges = winged->halfEdges.items;
    edges[a].twin = b;
    edges[b].twin = a;
    const bool same = edges[a].vertex == WingedEdgeStart(winged, b) && edges[b].vertex == WingedEdgeStart(winged, a);
    edges[a].kind = same ? kEdgeShared : kEdgeSeam;
    edges[b].kind = edges[a].kind;
}

void WingedEdgeJoin(WingedEdgeMesh* winged, std::int32_t halfEdge, std::int32_t twin)
{
    WingedHalfEdge* edges = winged->halfEdges.items;
    const std::int32_t keptFace = edges[halfEdge].face;
    const std::int32_t goneFace = edges[twin].face;
    for (std::int32_t h = edges[twin].next; h != twin; h = edges[h].next) {
        edges[h].face = keptFace;
    }
    const std::int32_t before = edges[halfEdge].previous;
    const std::int32_t after = edges[halfEdge].next;
    const std::int32_t beforeTwin = edges[twin].previous;
    const std::int32_t afterTwin = edges[twin].next;
    edges[before].next = afterTwin;
    edges[afterTwin].previous = before;
    edges[beforeTwin].next = after;
    edges[after].previous = beforeTwin;
    edges[halfEdge].state = kRemovedByJoin;
    edges[twin].state = kRemovedByJoin;
    winged->faces.items[keptFace].halfEdge = after;
    winged->faces.items[goneFace].stamp = kRemovedByJoin;
}

void WingedEdgeRemoveSpike(WingedEdgeMesh* winged, std::int32_t halfEdge)
{
    WingedHalfEdge* edges = winged->halfEdges.items;
    const std::int32_t twin = edges[halfEdge].twin;
    // The spike runs out to its tip along the first and back along the second.
    const std::int32_t first = edges[halfEdge].next == twin ? halfEdge : twin;
    const std::int32_t second = edges[first].twin;
    const std::int32_t before = edges[first].previous;
    const std::int32_t after = edges[second].next;
    const std::int32_t face = edges[first].face;
    edges[first].state = kRemovedAsSpike;
    edges[second].state = kRemovedAsSpike;
    if (before == second) {
        winged->faces.items[face].stamp = kRemovedAsSpike;
        return;
    }
    edges[before].next = after;
    edges[after].previous = before;
    winged->faces.items[face].halfEdge = before;
    DissolveIfDegenerate(winged, before);
}

bool WingedEdgeRemoveStraightRun(WingedEdgeMesh* winged, std::int32_t incoming, StraightRunScope scope)
{
    WingedHalfEdge* edges = winged->halfEdges.items;
    const std::int32_t outgoing = edges[incoming].next;
    if (WingedEdgeLoopLength(winged, incoming) < 4 ||
        !WingedEdgeRunsOn(PositionOf(winged, WingedEdgeStart(winged, incoming)),
                          PositionOf(winged, edges[incoming].vertex), PositionOf(winged, edges[outgoing].vertex))) {
        return false;
    }
    const std::int32_t twinIn = edges[incoming].twin;
    const std::int32_t twinOut = edges[outgoing].twin;
    const bool boundaryMode = ConditioningGetParameters()->boundaryMode != 0;
    if (twinIn == kNoHalfEdge && twinOut == kNoHalfEdge) {
        const bool allowed = scope == StraightRunScope::kRestricted ? RunIsLong(winged, incoming) : !boundaryMode;
        if (allowed) {
            Absorb(winged, incoming);
        }
        return allowed;
    }
    // Both edges must run along one other face, whose loop passes the vertex between their twins.
    const std::int32_t kind = edges[incoming].kind;
    if (twinIn == kNoHalfEdge || twinOut == kNoHalfEdge || edges[outgoing].kind != kind ||
        edges[twinOut].next != twinIn || edges[twinIn].face == edges[incoming].face) {
        return false;
    }
    const bool allowed = kind == kEdgeShared
                             ? scope != StraightRunScope::kRestricted
                             : scope == StraightRunScope::kCleanUp ||
                                   (scope == StraightRunScope::kRestricted && RunIsLong(winged, incoming));
    if (!allowed) {
        return false;
    }
    // On the other face the twin of the outgoing edge comes in to the vertex and the twin of the
    // incoming edge leaves it.
    Absorb(winged, incoming);
    Absorb(winged, twinOut);
    WingedEdgePair(winged, incoming, twinOut);
    DissolveIfDegenerate(winged, twinOut);
    return true;
}

void WingedEdgeCleanUp(WingedEdgeMesh* winged)
{
    const ConditioningParameters* parameters = ConditioningGetParameters();
    if (parameters->boundaryMode == 0) {
        for (std::int32_t h = 0; h < winged->halfEdges.count; ++h) {
            if (winged->halfEdges.items[h].state >= 0.0f) {
                WingedEdgeRemoveStraightRun(winged, h, StraightRunScope::kCleanUp);
            }
        }
        return;
    }
    // The first pass takes every second vertex at most, so that a run loses its vertices evenly and
    // the later passes judge the longer runs that are left.
    for (std::int32_t pass = 0; pass < parameters->passes; ++pass) {
        const std::int32_t step = pass == 0 ? 2 : 1;
        for (std::int32_t h = 0; h < winged->halfEdges.count; h += step) {
            if (winged->halfEdges.items[h].state >= 0.0f) {
                WingedEdgeRemoveStraightRun(winged, h, StraightRunScope::kRestricted);
            }
        }
    }
}

}  // namespace ox
