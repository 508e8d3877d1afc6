/*
 * Owns the storage of an import: it creates an empty one, grows its vertex and triangle arrays,
 * collects its materials and frees everything together. Both arrays grow through one template that
 * may move them, so a pointer fetched earlier is stale after more records of that kind are added.
 * Most entry points record an error for a null argument and return a value that signals it.
 * WorldImportIndicesValid ties the parts together by checking that the triangles refer only to
 * materials and vertices that exist.
 */
#include "engine/worldbuilder/world_import.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "engine/core/bounding_box.h"
#include "engine/core/error.h"
#include "engine/core/memory.h"
#include "engine/worldbuilder/world_builder_ids.h"
#include "engine/worldbuilder/world_import_user_data.h"

namespace ox {

namespace {

void ReportInvalidArgument()
{
    ErrorReport(kPluginIdWorldBuilder, kErrorInvalidArgument);
}

// User data is destroyed first, while the records holding it still exist. Pointer and count are
// then reset because the import lives on after a failed WorldImportAddVertices and may be grown or
// destroyed later.
void DestroyVertices(WorldImport* import)
{
    for (std::int32_t i = 0; i < import->vertexCount; ++i) {
        WorldImportDestroyVertexData(import->vertices[i].userData);
    }
    MemoryFree(import->vertices);
    import->vertices = nullptr;
    import->vertexCount = 0;
}

void DestroyTriangles(WorldImport* import)
{
    for (std::int32_t i = 0; i < import->triangleCount; ++i) {
        WorldImportDestroyTriangleData(import->triangles[i].userData);
    }
    MemoryFree(import->triangles);
    import->triangles = nullptr;
    import->triangleCount = 0;
}

// Grows the array by count zeroed records; false when the count is negative or the memory cannot be
// had, the array unchanged.
template <typename Record> bool Append(Record** records, std::int32_t* used, std::int32_t count)
{
    // The sum is taken in 64 bits so it cannot wrap: 2,000,000,000 used plus 2,000,000,000 more
    // gives 4,000,000,000, above the 32-bit limit of 2,147,483,647, and is refused. The negative
    // test comes first, so the unsigned cast does not see a negative total. The last test keeps
    // the byte size within size_t where that type is 32 bits wide.
    const std::int64_t total = std::int64_t{*used} + count;
    if (count < 0 || total > std::numeric_limits<std::int32_t>::max() ||
        static_cast<std::uint64_t>(total) > std::numeric_limits<std::size_t>::max() / sizeof(Record)) {
        return false;
    }
    // Adding nothing succeeds without an allocation, also while the array is still null.
    if (count == 0) {
        return true;
    }
    // The result stays in a local until it is checked, so on failure the caller's pointer still
    // leads to the old block, which it must free.
    void* grown = MemoryRealloc(*records, static_cast<std::size_t>(total) * sizeof(Record), kHintBuilderImport);
    if (!grown) {
        return false;
    }
    *records = static_cast<Record*>(grown);
    // Only the new tail is cleared: growing from 3 by 2 zeroes records 3 and 4. Their user data is
    // therefore null until someone sets it.
    std::memset(static_cast<void*>(*records + *used), 0, static_cast<std::size_t>(count) * sizeof(Record));
    *used = static_cast<std::int32_t>(total);
    return true;
}

}  // namespace

WorldImport* WorldImportCreate()
{
    auto* import = static_cast<WorldImport*>(MemoryCalloc(1, sizeof(WorldImport), kHintBuilderRecord));
    if (!import) {
        ErrorReport(kPluginIdWorldBuilder, kErrorOutOfMemory);
        return nullptr;
    }
    // The zeroed allocation already gives null arrays and zero counts; only the material list
    // needs a setup of its own.
    MaterialListInitialize(&import->materials);
    return import;
}

int WorldImportDestroy(WorldImport* import)
{
    if (!import) {
        ReportInvalidArgument();
        return 0;
    }
    DestroyTriangles(import);
    DestroyVertices(import);
    MaterialListDeinitialize(&import->materials);
    MemoryFree(import);
    return 1;
}

WorldImport* WorldImportAddVertices(WorldImport* import, std::int32_t count)
{
    if (!import) {
        ReportInvalidArgument();
        return nullptr;
    }
    // A negative or too large count ends here just as a failed allocation does. The triangles
    // stay, so their vertex indices are out of range until vertices are added again.
    if (!Append(&import->vertices, &import->vertexCount, count)) {
        DestroyVertices(import);
        ErrorReport(kPluginIdWorldBuilder, kErrorOutOfMemory);
        return nullptr;
    }
    return import;
}

WorldImport* WorldImportAddTriangles(WorldImport* import, std::int32_t count)
{
    if (!import) {
        ReportInvalidArgument();
        return nullptr;
    }
    if (!Append(&import->triangles, &import->triangleCount, count)) {
        // Only the triangles are dropped; vertices and materials remain usable.
        DestroyTriangles(import);
        ErrorReport(kPluginIdWorldBuilder, kErrorOutOfMemory);
        return nullptr;
    }
    return import;
}

std::int32_t WorldImportGetNumVertices(const WorldImport* import)
{
    if (!import) {
        ReportInvalidArgument();
        // An empty import answers 0, so -1 is left to mean a null argument.
        return -1;
    }
    return import->vertexCount;
}

WorldImportVertex* WorldImportGetVertices(const WorldImport* import)
{
    if (!import) {
        ReportInvalidArgument();
        return nullptr;
    }
    // Also null for an import that has had no vertices added, but then no error is recorded.
    return import->vertices;
}

std::int32_t WorldImportGetNumTriangles(const WorldImport* import)
{
    if (!import) {
        ReportInvalidArgument();
        return -1;
    }
    return import->triangleCount;
}

WorldImportTriangle* WorldImportGetTriangles(const WorldImport* import)
{
    if (!import) {
        ReportInvalidArgument();
        return nullptr;
    }
    return import->triangles;
}

std::int32_t WorldImportAddMaterial(WorldImport* import, Material* material)
{
    if (!import || !material) {
        ReportInvalidArgument();
        return -1;
    }
    return MaterialListAppendMaterial(&import->materials, material);
}

Material* WorldImportGetMaterial(const WorldImport* import, std::int32_t index)
{
    if (!import || index < 0 || index >= import->materials.count) {
        ReportInvalidArgument();
        return nullptr;
    }
    return MaterialListGetMaterial(&import->materials, index);
}

std::int32_t WorldImportGetMaterialIndex(const WorldImport* import, const Material* material)
{
    if (!import || !material) {
        ReportInvalidArgument();
        return -1;
    }
    return MaterialListFindMaterial(&import->materials, material);
}

WorldImport* WorldImportForAllMaterials(WorldImport* import, WorldImportMaterialCallback callback, void* data)
{
    if (!import || !callback) {
        ReportInvalidArgument();
        return nullptr;
    }
    // The count is read again on each turn, so a material appended by the callback is visited as
    // well. Stopping early is no failure: the import is returned either way.
    for (std::int32_t i = 0; i < import->materials.count; ++i) {
        if (!callback(import->materials.materials[i], data)) {
            break;
        }
    }
    return import;
}

WorldImport* WorldImportGetExtent(WorldImport* import, float* lowestY, float* highestY, float* diagonal)
{
    if (!import || !lowestY || !highestY || !diagonal) {
        ReportInvalidArgument();
        return nullptr;
    }
    // The box needs a first vertex to start from. Without one the three outputs stay untouched and
    // no error is recorded.
    if (import->vertexCount == 0) {
        return nullptr;
    }
    BoundingBox box;
    BoundingBoxInitialize(&box, &import->vertices[0].position);
    for (std::int32_t i = 1; i < import->vertexCount; ++i) {
        BoundingBoxAddPoint(&box, &import->vertices[i].position);
    }
    *lowestY = box.inf.y;
    *highestY = box.sup.y;
    // A box measuring 3 by 4 by 12 has a diagonal of 13, the root of 9 + 16 + 144.
    const float dx = box.sup.x - box.inf.x;
    const float dy = box.sup.y - box.inf.y;
    const float dz = box.sup.z - box.inf.z;
    *diagonal = std::sqrt(dx * dx + dy * dy + dz * dz);
    return import;
}

// The import is dereferenced without a check, so callers test for null first. An import without
// triangles passes; one with triangles needs at least one material.
bool WorldImportIndicesValid(const WorldImport* import)
{
    for (std::int32_t i = 0; i < import->triangleCount; ++i) {
        const WorldImportTriangle& triangle = import->triangles[i];
        if (triangle.materialIndex < 0 || triangle.materialIndex >= import->materials.count) {
            return false;
        }
        for (const std::int32_t vertex : triangle.vertexIndex) {
            if (vertex < 0 || vertex >= import->vertexCount) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace ox
