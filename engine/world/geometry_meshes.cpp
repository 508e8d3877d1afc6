/*
 * Turns a geometry's triangle array into meshes through the shared mesh builder, which fetches
 * each triangle through a callback taking the owner as an untyped pointer.
 */
#include "engine/world/geometry.h"
#include "engine/world/mesh_owner_build.h"

namespace ox {

namespace {

static_assert(kGeometryNoMaterial == kMeshOwnerNoMaterial, "a geometry triangle's material index is the list's");

void GeometryTriangleAt(const void* owner, std::int32_t i, std::uint16_t vertices[3], std::uint16_t* materialIndex)
{
    const GeometryTriangle& triangle = static_cast<const Geometry*>(owner)->triangles[i];
    vertices[0] = triangle.vertices[0];
    vertices[1] = triangle.vertices[1];
    vertices[2] = triangle.vertices[2];
    *materialIndex = triangle.materialIndex;
}

}  // namespace

Geometry* GeometryUnlock(Geometry* geometry)
{
    // Existing meshes are returned untouched, so an edit to the triangles reaches them only if
    // this pointer was cleared first.
    if (geometry->meshes) {
        return geometry;
    }
    geometry->meshes = MeshBuildForOwner(geometry, geometry->triangles ? geometry->triangleCount : 0,
                                         &GeometryTriangleAt, &geometry->materials, geometry->format & kGeometryStrips);
    return geometry->meshes ? geometry : nullptr;
}

}  // namespace ox
