/*
 * Prepares an import for partitioning. BuildConditionedImport can replace it with a copy that went
 * through a ConditioningMesh, and BuildRootSector turns an import into one sector whose vertices
 * keep their indices and whose triangles become polygons of three corners. The sector takes its
 * own copies of the user data, so destroying it leaves the import's alone.
 */
#include "engine/worldbuilder/build_root.h"

#include <cstring>

#include "engine/core/error.h"
#include "engine/worldbuilder/conditioning_mesh.h"
#include "engine/worldbuilder/world_builder_ids.h"
#include "engine/worldbuilder/world_import_user_data.h"

namespace ox {

namespace {

// For vertices spanning 0 to 10 on an axis and a user box from 5 to 20, the result spans 0 to 20
// when there are triangles and 5 to 20 when there are none. With neither vertices nor a user box
// it is all zero.
BoundingBox RootBox(const WorldImport* import, const WorldImportParameters* parameters)
{
    const bool userBox = parameters->useUserBox != 0;
    if (import->triangleCount == 0 && userBox) {
        return parameters->userBox;
    }
    BoundingBox box{};
    if (import->vertexCount > 0) {
        BoundingBoxInitialize(&box, &import->vertices[0].position);
        for (std::int32_t i = 1; i < import->vertexCount; ++i) {
            BoundingBoxAddPoint(&box, &import->vertices[i].position);
        }
    } else if (userBox) {
        return parameters->userBox;
    }
    if (userBox) {
        BoundingBoxAddPoint(&box, &parameters->userBox.sup);
        BoundingBoxAddPoint(&box, &parameters->userBox.inf);
    }
    return box;
}

}  // namespace

BuildSector* BuildRootSector(const WorldImport* import, const WorldImportParameters* parameters)
{
    BuildSector* root = BuildSectorCreate();
    if (!root) {
        return nullptr;
    }
    // Room for three corners and a closing entry per triangle, after which the loops below store
    // without growing. The product is taken in 64 bits, since 600 million triangles would need 2.4
    // billion entries, more than 32 signed bits hold.
    if (!GrowArrayReserve(&root->vertices, import->vertexCount, kHintBuilderRecord) ||
        !GrowArrayReserve(&root->entries, std::int64_t{import->triangleCount} * 4, kHintBuilderRecord)) {
        BuildSectorDestroy(root);
        ErrorReport(kPluginIdWorldBuilder, kErrorOutOfMemory);
        return nullptr;
    }
    const std::int32_t sets = WorldImportSetsInUse(parameters);
    const bool prelit = (parameters->worldFlags & kBuilderFlagPrelit) != 0;
    for (std::int32_t i = 0; i < import->vertexCount; ++i) {
        WorldImportVertex vertex = import->vertices[i];
        // Clears the sets past those in use; with all of them in use the size is zero.
        std::memset(static_cast<void*>(vertex.texCoords + sets), 0,
                    sizeof(TexCoords) * static_cast<std::size_t>(kImportTexCoordSets - sets));
        if (!prelit) {
            vertex.prelitColor = ColorRGBA{0, 0, 0, 0};
        }
        vertex.materialIndex = kImportNoMaterial;
        vertex.userData = WorldImportCopyVertexData(vertex.userData);
        root->vertices.items[root->vertices.count++] = vertex;
    }
    for (std::int32_t t = 0; t < import->triangleCount; ++t) {
        const WorldImportTriangle& triangle = import->triangles[t];
        for (const std::int32_t corner : triangle.vertexIndex) {
            root->entries.items[root->entries.count++] = PolygonEntry{corner, 0, nullptr};
        }
        root->entries.items[root->entries.count++] =
            PolygonEntry{kPolygonEnd, triangle.materialIndex, WorldImportCopyTriangleData(triangle.userData)};
        ++root->polygonCount;
    }
    root->box = RootBox(import, parameters);
    root->materialCount = import->materials.count;
    return root;
}

WorldImport* BuildConditionedImport(WorldImport* import, const WorldImportParameters* parameters)
{
    // Here the caller gets its own import back, so it must compare the pointers before it destroys
    // the result as a separate copy.
    if (import->vertexCount == 0 || (parameters->computeNormals == 0 && parameters->runConditioningHook == 0)) {
        return import;
    }
    ConditioningSetUserDataCallbacks(&WorldImportGetUserDataCallbacks());
    ConditioningMesh* mesh = ConditioningMeshFromImport(import, WorldImportSetsInUse(parameters));
    if (!mesh) {
        return nullptr;
    }
    if (parameters->computeNormals != 0) {
        ConditioningComputeNormals(mesh);
    }
    // The hook's result may be the same mesh, another one or null; the comparison below makes sure
    // that each mesh is destroyed once.
    ConditioningMesh* conditioned = parameters->runConditioningHook != 0 ? ConditioningRunHook(mesh) : mesh;
    WorldImport* result = conditioned ? ConditioningMeshToImport(conditioned) : nullptr;
    if (conditioned && conditioned != mesh) {
        ConditioningMeshDestroy(conditioned);
    }
    ConditioningMeshDestroy(mesh);
    if (!result) {
        ErrorReport(kPluginIdWorldBuilder, kErrorOutOfMemory);
    }
    return result;
}

}  // namespace ox
