#pragma once

#include "base/vectors.h"

#include <array>
#include <cstdint>
#include <vector>

namespace gd {

// The collision variant of a model, owned by its model set and read by the physics. The counts are
// what the model file claims; a reader of the record takes no more entries than the arrays hold.
struct CCollisionMesh {
    std::uint32_t vertexCount = 0;
    std::vector<std::array<float, 4>> vertices;  // x, y, z and a fourth float that is not set
    std::uint32_t triangleCount = 0;
    std::vector<std::array<std::int32_t, 3>> triangles;  // vertex indices
    Vec3 boxMaximum;
    Vec3 boxMinimum;
    Vec3 centre;          // always the zero vector
    float radius = 0.0f;  // length of the half extents
    Vec3 extents;         // |maximum - minimum| per axis
    Vec3 halfExtents;     // extents x 0.5
};

// The physics hands the arrays to its collider as they lie: a vertex every 16 bytes, a triangle every 12.
static_assert(sizeof(std::array<float, 4>) == 16, "collision vertices are 16 bytes apart");
static_assert(sizeof(std::array<std::int32_t, 3>) == 12, "collision triangles are 12 bytes apart");

}  // namespace gd
