/*
 * Turns an import into the conditioning mesh and back, and looks after the user data attached to
 * vertices and polygons. The user-data functions and the hook are single settings shared by every
 * mesh, so the functions must stay the same from the making of a mesh to its destruction, or data
 * copied by one set would be destroyed by another. Going in, user data is copied; coming out, it
 * moves to the new import, and the mesh itself must still be destroyed.
 */
#include "engine/worldbuilder/conditioning_mesh.h"

#include <cstring>

#include "engine/core/error.h"
#include "engine/core/memory.h"
#include "engine/worldbuilder/world_builder_ids.h"
#include "engine/worldbuilder/zig_zag.h"

namespace ox {

namespace {

// Until functions are installed all members are null: copies then answer null and destroying does
// nothing.
WorldImportUserDataCallbacks userData{};
ConditioningHook hook = nullptr;

// Accepts a half-built mesh: its counts cover only the entries already filled, so destroying it
// releases just those.
ConditioningMesh* ReportNoMemory(ConditioningMesh* mesh)
{
    ErrorReport(kPluginIdConditioning, kErrorOutOfMemory);
    if (mesh) {
        ConditioningMeshDestroy(mesh);
    }
    return nullptr;
}

}  // namespace

void* ConditioningCopyVertexData(void* data)
{
    return data && userData.copyVertexData ? userData.copyVertexData(data) : nullptr;
}

void* ConditioningCopyPolygonData(void* data)
{
    return data && userData.copyTriangleData ? userData.copyTriangleData(data) : nullptr;
}

void ConditioningDestroyVertexData(void* data)
{
    if (data && userData.destroyVertexData) {
        userData.destroyVertexData(data);
    }
}

void ConditioningDestroyPolygonData(void* data)
{
    if (data && userData.destroyTriangleData) {
        userData.destroyTriangleData(data);
    }
}

void ConditioningSetUserDataCallbacks(const WorldImportUserDataCallbacks* callbacks)
{
    userData = callbacks ? *callbacks : WorldImportUserDataCallbacks{};
}

ConditioningMesh* ConditioningMeshFromImport(const WorldImport* import, std::int32_t texCoordSetCount)
{
    // Zeroed memory matters: pointers are null and counts zero from the start, so a failure at a
    // later stage can hand the mesh to the destroy function.
    auto* mesh = static_cast<ConditioningMesh*>(MemoryCalloc(1, sizeof(ConditioningMesh), kHintConditioningRecord));
    if (!mesh) {
        return ReportNoMemory(nullptr);
    }
    MaterialListInitialize(&mesh->materials);
    mesh->texCoordSetCount = texCoordSetCount;
    const auto vertexCount = static_cast<std::size_t>(import->vertexCount);
    const auto polygonCount = static_cast<std::size_t>(import->triangleCount);
    // At least one entry is asked for, so an empty import cannot be mistaken for a failed
    // allocation.
    mesh->vertices = static_cast<ConditioningVertex*>(
        MemoryCalloc(vertexCount ? vertexCount : 1, sizeof(ConditioningVertex), kHintConditioningMesh));
    mesh->polygons = static_cast<ConditioningPolygon*>(
        MemoryCalloc(polygonCount ? polygonCount : 1, sizeof(ConditioningPolygon), kHintConditioningMesh));
    if (!mesh->vertices || !mesh->polygons || !MaterialListCopy(&mesh->materials, &import->materials)) {
        return ReportNoMemory(mesh);
    }
    for (std::int32_t i = 0; i < import->vertexCount; ++i) {
        const WorldImportVertex& from = import->vertices[i];
        ConditioningVertex& to = mesh->vertices[i];
        to.position = from.position;
        to.index = i;
        to.normal = from.normal;
        to.prelitColor = from.prelitColor;
        // Stays -1 for a vertex that no triangle uses.
        to.materialIndex = -1;
        std::memcpy(to.texCoords, from.texCoords, sizeof(to.texCoords));
        to.userData = ConditioningCopyVertexData(from.userData);
        ++mesh->vertexCount;
    }
    for (std::int32_t i = 0; i < import->triangleCount; ++i) {
        const WorldImportTriangle& from = import->triangles[i];
        ConditioningPolygon& to = mesh->polygons[i];
        to.vertices = static_cast<std::int32_t*>(MemoryAlloc(3 * sizeof(std::int32_t), kHintConditioningMesh));
        if (!to.vertices) {
            return ReportNoMemory(mesh);
        }
        // Counted only once its corner list exists, so a failed allocation leaves this polygon out
        // of the clean-up.
        ++mesh->polygonCount;
        to.index = i;
        to.materialIndex = from.materialIndex;
        to.vertexCount = 3;
        for (std::int32_t c = 0; c < 3; ++c) {
            to.vertices[c] = from.vertexIndex[c];
            mesh->vertices[from.vertexIndex[c]].materialIndex = from.materialIndex;
        }
        to.userData = ConditioningCopyPolygonData(from.userData);
    }
    return mesh;
}

WorldImport* ConditioningMeshToImport(ConditioningMesh* mesh)
{
    // A polygon of n corners gives n - 2 triangles, five giving three, and emptied ones give none.
    // The 64-bit sum keeps the total exact until it is checked against the 32-bit limit.
    std::int64_t triangles = 0;
    for (std::int32_t p = 0; p < mesh->polygonCount; ++p) {
        triangles += mesh->polygons[p].vertexCount >= 3 ? mesh->polygons[p].vertexCount - 2 : 0;
    }
    WorldImport* import = WorldImportCreate();
    // The import's arrays are all made before any user data is moved, so on failure here the mesh
    // still owns its data.
    if (!import || triangles > INT32_MAX || !WorldImportAddVertices(import, mesh->vertexCount) ||
        !WorldImportAddTriangles(import, static_cast<std::int32_t>(triangles)) ||
        !MaterialListCopy(&import->materials, &mesh->materials)) {
        if (import) {
            WorldImportDestroy(import);
        }
        ErrorReport(kPluginIdConditioning, kErrorOutOfMemory);
        return nullptr;
    }
    for (std::int32_t i = 0; i < mesh->vertexCount; ++i) {
        ConditioningVertex& from = mesh->vertices[i];
        WorldImportVertex& to = import->vertices[i];
        to.position = from.position;
        to.normal = from.normal;
        to.prelitColor = from.prelitColor;
        std::memcpy(to.texCoords, from.texCoords, sizeof(to.texCoords));
        to.materialIndex = from.materialIndex;
        to.userData = from.userData;
        // Cleared so that destroying the mesh does not also destroy data the import now holds.
        from.userData = nullptr;
    }
    std::int32_t made = 0;
    for (std::int32_t p = 0; p < mesh->polygonCount; ++p) {
        ConditioningPolygon& polygon = mesh->polygons[p];
        bool first = true;
        ZigZagTriangles(polygon.vertexCount, [&](std::int32_t a, std::int32_t b, std::int32_t c) {
            WorldImportTriangle& triangle = import->triangles[made++];
            triangle.materialIndex = polygon.materialIndex;
            triangle.vertexIndex[0] = polygon.vertices[a];
            triangle.vertexIndex[1] = polygon.vertices[b];
            triangle.vertexIndex[2] = polygon.vertices[c];
            // Each triangle needs a word of its own: the first takes the polygon's, the rest get
            // copies, so a pentagon moves one and copies two.
            triangle.userData = first ? polygon.userData : ConditioningCopyPolygonData(polygon.userData);
            first = false;
        });
        // When first is still true no triangle was made, and the polygon keeps its data for the
        // mesh to destroy.
        if (!first) {
            polygon.userData = nullptr;
        }
    }
    return import;
}

// The record stays in the array but yields no triangles on conversion. Clearing the pointers keeps
// a later destroy from releasing the same data twice.
void ConditioningPolygonEmpty(ConditioningPolygon* polygon)
{
    MemoryFree(polygon->vertices);
    polygon->vertices = nullptr;
    polygon->vertexCount = 0;
    ConditioningDestroyPolygonData(polygon->userData);
    polygon->userData = nullptr;
}

// Entries release what they own before the arrays that hold them go.
void ConditioningMeshDestroy(ConditioningMesh* mesh)
{
    for (std::int32_t i = 0; i < mesh->vertexCount; ++i) {
        MemoryFree(mesh->vertices[i].polygons);
        ConditioningDestroyVertexData(mesh->vertices[i].userData);
    }
    for (std::int32_t p = 0; p < mesh->polygonCount; ++p) {
        ConditioningPolygonEmpty(&mesh->polygons[p]);
    }
    MemoryFree(mesh->vertices);
    MemoryFree(mesh->polygons);
    MaterialListDeinitialize(&mesh->materials);
    MemoryFree(mesh);
}

void ConditioningSetHook(ConditioningHook installed)
{
    hook = installed;
}

ConditioningHook ConditioningGetHook()
{
    return hook;
}

ConditioningMesh* ConditioningRunHook(ConditioningMesh* mesh)
{
    return hook ? hook(mesh) : mesh;
}

}  // namespace ox
