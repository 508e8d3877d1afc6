#pragma once
// Bin-mesh data (plug-in 0x50e): an owner's meshes in its stream, so that models and worlds load with
// their meshes ready. A header {flags, mesh count, total index count}, then per mesh its index
// count and its material's index in the owner's material list, followed by its indices as 32-bit
// words unless the owner is native.

#include <cstdint>

#include "engine/core/stream.h"
#include "engine/world/material.h"
#include "engine/world/mesh.h"

namespace ox {

// What the data depends on of its owner, a geometry or a world sector.
struct BinMeshOwner {
    bool native;  // device data only: no indices are stored
    std::int32_t vertexCount;
};

// Reads the data of the given length into a new header (the shared empty one for no meshes). Counts
// must add up to the total and fit the length, indices must name the owner's vertices and material
// indexes its list; otherwise the data is malformed and nothing is kept.
MeshHeader* BinMeshStreamRead(Stream* stream, std::int32_t length, const BinMeshOwner& owner,
                              const MaterialList* materials);
// A mesh whose material is not in the list is written with material index 0.
const MeshHeader* BinMeshStreamWrite(const MeshHeader* header, const BinMeshOwner& owner, Stream* stream,
                                     const MaterialList* materials);
std::int32_t BinMeshStreamGetSize(const MeshHeader* header, const BinMeshOwner& owner);

// The geometry side and the world-sector side of the plug-in: their meshes go into and come from
// their extension chunks.
std::int32_t BinMeshGeometryAttach();
bool WorldSectorBinMeshAttach();

}  // namespace ox
