#pragma once
// Building the meshes of an owner (a geometry or a world sector) from its triangles: each triangle
// with its material from the owner's material list, and the texture, raster and pipeline ordinals
// numbered in the order in which the owner's triangles first use them.

#include <cstdint>

#include "engine/world/material.h"
#include "engine/world/mesh.h"

namespace ox {

// The material index a triangle gives for no material.
constexpr std::uint16_t kMeshOwnerNoMaterial = 0xFFFF;

// Triangle i of the owner: its three vertices and its index in the material list (or none).
using MeshOwnerTriangleAt = void (*)(const void* owner, std::int32_t i, std::uint16_t vertices[3],
                                     std::uint16_t* materialIndex);

// Null when memory ran out or the build failed; every index the owner gives must be in the list.
MeshHeader* MeshBuildForOwner(const void* owner, std::int32_t triangleCount, MeshOwnerTriangleAt triangleAt,
                              const MaterialList* materials, std::uint32_t stripFlag);

}  // namespace ox
