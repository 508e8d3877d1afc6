#pragma once
// Tangent generation for normal-mapped geometry, written into a locked vertex stream.

#include <cstdint>

#include "engine/core/vector_types.h"
#include "engine/world/geometry.h"
#include "engine/world/world.h"

namespace ox {

struct InstancedGeometry;

// Tangents of the record's vertices from its meshes' triangles; normals come from the float array
// when given, else from the packed one. The index buffer is locked read-only for the walk.
void VertexTangentsGenerate(std::uint8_t type, void* destination, const Vector3* positions, const Vector3* normals,
                            const PackedNormal* packedNormals, const TexCoords* texCoords,
                            const InstancedGeometry* record, std::uint32_t stride);

}  // namespace ox
