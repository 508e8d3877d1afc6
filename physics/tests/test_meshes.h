#pragma once

#include "presentation/models/collision_mesh.h"

#include <cmath>

namespace gd {

// A closed box mesh around the origin: 8 corners, 12 triangles, with its box fields filled.
inline CCollisionMesh MakeBoxMesh(const Vec3& half)
{
    CCollisionMesh mesh;
    for (int corner = 0; corner < 8; ++corner) {
        mesh.vertices.push_back(
            {(corner & 1) ? half.x : -half.x, (corner & 2) ? half.y : -half.y, (corner & 4) ? half.z : -half.z, 0.0f});
    }
    mesh.triangles = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
                      {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
    mesh.vertexCount = static_cast<std::uint32_t>(mesh.vertices.size());
    mesh.triangleCount = static_cast<std::uint32_t>(mesh.triangles.size());
    mesh.boxMaximum = half;
    mesh.boxMinimum = half * -1.0f;
    mesh.extents = half * 2.0f;
    mesh.halfExtents = half;
    mesh.radius = std::sqrt(half.Dot(half));
    return mesh;
}

// A flat square mesh of two triangles at height 0 around the origin, facing up.
inline CCollisionMesh MakeFloorMesh(float half)
{
    CCollisionMesh mesh;
    mesh.vertices = {{-half, 0, -half, 0}, {half, 0, -half, 0}, {-half, 0, half, 0}, {half, 0, half, 0}};
    mesh.triangles = {{0, 2, 1}, {1, 2, 3}};
    mesh.vertexCount = 4;
    mesh.triangleCount = 2;
    mesh.boxMaximum = Vec3(half, 0, half);
    mesh.boxMinimum = Vec3(-half, 0, -half);
    mesh.extents = Vec3(2 * half, 0, 2 * half);
    mesh.halfExtents = Vec3(half, 0, half);
    return mesh;
}

}  // namespace gd
