/*
 * Copies the first atomic's vertices and triangles out of the engine geometry into plain arrays,
 * then measures a box over the same positions and derives extents, half extents and radius from
 * it. The result holds its own copies, so it does not depend on the group afterwards.
 */
#include "presentation/models/collision_mesh_builder.h"

#include "base/engine_vectors.h"
#include "engine/core/bounding_box.h"
#include "engine/world/atomic_group.h"
#include "engine/world/geometry.h"

#include <cmath>

namespace gd {

namespace {

ox::Atomic* TakeFirstAtomic(ox::Atomic* atomic, void* data)
{
    *static_cast<ox::Atomic**>(data) = atomic;
    // A null return ends the group's walk, so a later atomic cannot overwrite the first one.
    return nullptr;
}

}  // namespace

std::unique_ptr<CCollisionMesh> BuildCollisionMesh(ox::AtomicGroup* group)
{
    // Stays null when the group is empty, because the callback then never runs.
    ox::Atomic* first = nullptr;
    ox::AtomicGroupForAllAtomics(group, &TakeFirstAtomic, &first);
    const ox::Geometry* geometry = first ? first->geometry : nullptr;
    // A native geometry keeps no positions in memory, and a box needs one point at least.
    if (!geometry || geometry->morphTargetCount < 1 || !geometry->morphTargets[0].positions ||
        geometry->vertexCount < 1) {
        return nullptr;
    }
    auto mesh = std::make_unique<CCollisionMesh>();
    const ox::Vector3* positions = geometry->morphTargets[0].positions;
    mesh->vertexCount = static_cast<std::uint32_t>(geometry->vertexCount);
    mesh->vertices.reserve(mesh->vertexCount);
    for (std::int32_t i = 0; i < geometry->vertexCount; ++i) {
        mesh->vertices.push_back({positions[i].x, positions[i].y, positions[i].z, 0.0f});
    }
    // Without a triangle array the count becomes 0, so the loop never reads through the null
    // pointer and the recorded count matches the array.
    const std::int32_t triangleCount = geometry->triangles ? geometry->triangleCount : 0;
    mesh->triangleCount = static_cast<std::uint32_t>(triangleCount);
    mesh->triangles.reserve(mesh->triangleCount);
    for (std::int32_t i = 0; i < triangleCount; ++i) {
        const std::uint16_t* v = geometry->triangles[i].vertices;
        mesh->triangles.push_back({v[0], v[1], v[2]});
    }

    ox::BoundingBox box;
    ox::BoundingBoxCalculate(&box, positions, geometry->vertexCount);
    mesh->boxMaximum = FromEngine(box.sup);
    mesh->boxMinimum = FromEngine(box.inf);
    // For a box from (-1, 0, -2) to (3, 2, 2) the extents are (4, 2, 4), the half extents (2, 1,
    // 2) and the radius sqrt(4 + 1 + 4) = 3.
    mesh->extents =
        Vec3(std::fabs(box.sup.x - box.inf.x), std::fabs(box.sup.y - box.inf.y), std::fabs(box.sup.z - box.inf.z));
    mesh->halfExtents = mesh->extents * 0.5f;
    const Vec3& half = mesh->halfExtents;
    mesh->radius = std::sqrt(half.x * half.x + half.y * half.y + half.z * half.z);
    return mesh;
}

}  // namespace gd
