/*
 * Reads and edits single triangles, walks a geometry's materials and meshes, and tests how its
 * vertices are spread over the materials. Triangles refer to materials by index into the
 * geometry's list, so setting a material may extend that list.
 */
#include "engine/world/geometry.h"
#include "engine/world/mesh.h"

namespace ox {

Geometry* GeometryTriangleSetVertexIndices(Geometry* geometry, GeometryTriangle* triangle, std::uint16_t vertex0,
                                           std::uint16_t vertex1, std::uint16_t vertex2)
{
    // Neither the indexes nor the meshes are checked or updated here: the caller passes vertices
    // that exist, and clears the meshes if they are to be rebuilt.
    triangle->vertices[0] = vertex0;
    triangle->vertices[1] = vertex1;
    triangle->vertices[2] = vertex2;
    return geometry;
}

const GeometryTriangle* GeometryTriangleGetVertexIndices(const Geometry*, const GeometryTriangle* triangle,
                                                         std::uint16_t* vertex0, std::uint16_t* vertex1,
                                                         std::uint16_t* vertex2)
{
    std::uint16_t* outs[3] = {vertex0, vertex1, vertex2};
    for (int corner = 0; corner < 3; ++corner) {
        // Null outputs are skipped, so a caller can ask for just one corner.
        if (outs[corner]) {
            *outs[corner] = triangle->vertices[corner];
        }
    }
    return triangle;
}

Geometry* GeometryTriangleSetMaterial(Geometry* geometry, GeometryTriangle* triangle, Material* material)
{
    if (!material) {
        triangle->materialIndex = kGeometryNoMaterial;
        return geometry;
    }
    std::int32_t index = MaterialListFindMaterial(&geometry->materials, material);
    if (index < 0) {
        index = MaterialListAppendMaterial(&geometry->materials, material);
        // When the list cannot grow, the triangle keeps its former material.
        if (index < 0) {
            return nullptr;
        }
    }
    triangle->materialIndex = static_cast<std::uint16_t>(index);
    return geometry;
}

Material* GeometryTriangleGetMaterial(const Geometry* geometry, const GeometryTriangle* triangle)
{
    if (triangle->materialIndex == kGeometryNoMaterial) {
        return nullptr;
    }
    return MaterialListGetMaterial(&geometry->materials, triangle->materialIndex);
}

Geometry* GeometryForAllMaterials(Geometry* geometry, GeometryMaterialCallback callback, void* data)
{
    for (std::int32_t i = 0; i < geometry->materials.count; ++i) {
        // A null result from the callback ends the walk early, but the geometry is returned all
        // the same.
        if (!callback(geometry->materials.materials[i], data)) {
            break;
        }
    }
    return geometry;
}

Geometry* GeometryForAllMeshes(Geometry* geometry, Mesh* (*callback)(Mesh* mesh, MeshHeader* header, void* data),
                               void* data)
{
    if (!geometry->meshes) {
        return nullptr;
    }
    MeshHeaderForAllMeshes(geometry->meshes, callback, data);
    return geometry;
}

// Adds up, over the materials, the width of the vertex range each one uses and compares the sum
// with the vertex count. With 6 vertices, ranges 0-2 and 3-5 give 3 + 3 = 6 and fit; with 4
// vertices, ranges 0-2 and 1-3 also give 6 and do not. Geometry without readable triangles counts
// as fitting.
const Geometry* GeometryMaterialVertexRangesFit(const Geometry* geometry, bool* fit)
{
    *fit = true;
    if ((geometry->format & kGeometryNative) != 0 || !geometry->triangles) {
        return geometry;
    }
    // Per material index (and for triangles without one): the smallest and largest vertex used.
    std::int64_t span = 0;
    // The one extra round handles the triangles that have no material.
    for (std::int32_t material = 0; material <= geometry->materials.count; ++material) {
        const std::uint16_t index =
            material == geometry->materials.count ? kGeometryNoMaterial : static_cast<std::uint16_t>(material);
        std::int32_t smallest = INT32_MAX;
        std::int32_t largest = -1;
        for (std::int32_t t = 0; t < geometry->triangleCount; ++t) {
            if (geometry->triangles[t].materialIndex != index) {
                continue;
            }
            for (const std::uint16_t vertex : geometry->triangles[t].vertices) {
                smallest = vertex < smallest ? vertex : smallest;
                largest = vertex > largest ? vertex : largest;
            }
        }
        // A material that no triangle uses leaves largest at -1 and adds nothing.
        if (largest >= 0) {
            span += largest - smallest + 1;
        }
    }
    *fit = span <= geometry->vertexCount;
    return geometry;
}

}  // namespace ox
