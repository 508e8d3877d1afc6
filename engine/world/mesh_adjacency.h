#pragma once
// Triangle adjacency of one material group: edge e of a triangle runs from its vertex e to vertex
// e + 1 (modulo 3), and is shared with an earlier triangle whose edge runs the other way and has no
// second triangle yet.

#include <cstdint>

#include "engine/world/mesh.h"

namespace ox {

constexpr std::int32_t kNoNeighbour = -1;

// For each triangle, per edge, the neighbour's half-edge (3 × triangle + edge) or kNoNeighbour, in
// an array of 3 × count entries of engine memory; null with 0x80000013.
std::int32_t* MeshAdjacencyCreate(const MeshBuildTriangle* triangles, std::int32_t count);

}  // namespace ox
