#pragma once
// The changes merging makes to the loops of the winged-edge structure: joining two faces, taking
// spikes and straight-run vertices out of loops, dissolving faces left with two edges, and the
// final clean-up. Each keeps the next, previous and twin links consistent; a record it removes
// gets the negative state of the step that removed it.

#include <cstdint>

#include "engine/worldbuilder/winged_edge.h"

namespace ox {

constexpr float kRemovedByJoin = -1.0f;
constexpr float kRemovedByStraightRun = -2.0f;
constexpr float kRemovedAsSpike = -3.0f;
constexpr float kRemovedByDissolve = -4.0f;

// Which straight-run vertices a removal may take: while merging, those between edges shared with
// one other face and, in boundary mode 0, between open boundary edges; in the final clean-up
// seams as well; in the restricted passes only those between open boundary edges or seams whose
// run is long against the rest of its polygon.
enum class StraightRunScope {
    kMerge,
    kCleanUp,
    kRestricted
};

std::int32_t WingedEdgeLoopLength(const WingedEdgeMesh* winged, std::int32_t halfEdge);

// Makes two half-edges over the same positions in opposite directions each other's twins: shared
// when they join the same vertices, a seam over separate copies otherwise.
void WingedEdgePair(WingedEdgeMesh* winged, std::int32_t a, std::int32_t b);

// Joins the twin's face into the half-edge's face across that one shared edge; the two go.
void WingedEdgeJoin(WingedEdgeMesh* winged, std::int32_t halfEdge, std::int32_t twin);

// The half-edge and its twin, next to each other in one loop, go with the vertex between them; a
// face left with two edges is dissolved.
void WingedEdgeRemoveSpike(WingedEdgeMesh* winged, std::int32_t halfEdge);

// Takes the vertex at the end of the half-edge out of a loop of four or more corners when the loop
// runs straight through it and the scope allows it: from its face alone between open boundary
// edges, from both faces between edges shared with one other face; a face left with two edges is
// dissolved. Answers whether the vertex went.
bool WingedEdgeRemoveStraightRun(WingedEdgeMesh* winged, std::int32_t incoming, StraightRunScope scope);

}  // namespace ox
