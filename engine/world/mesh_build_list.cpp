/*
 * Collects triangles for the mesh builders in a growable list whose small record comes from a
 * shared free list and whose triangle array is a separate block. The module has to be open before
 * a list is created, and lists have to be destroyed before the last close, because both steps go
 * through that free list. Growth and creation report their own errors, so callers only need to
 * pass the failure on.
 */
#include "engine/core/error.h"
#include "engine/core/free_list.h"
#include "engine/world/mesh.h"
#include "engine/world/world_ids.h"

namespace ox {

namespace {

constexpr MemoryHint kHintBuildLists = kMemoryHintEngine | kPluginIdMeshes;
constexpr MemoryHint kHintBuildList = kMemoryHintTemporary | kPluginIdMeshes;
constexpr std::uint32_t kListsPerBlock = 50;

// Shared by every engine instance; made at the first open and destroyed at the last close.
FreeList buildListsRecord;
FreeList* buildLists = nullptr;
std::int32_t users = 0;

// The new address goes to a local first, so a failed growth leaves the list with its old array and
// capacity.
bool Grow(MeshBuildList* list, std::int32_t capacity)
{
    auto* grown = static_cast<MeshBuildTriangle*>(
        MemoryRealloc(list->triangles, sizeof(MeshBuildTriangle) * static_cast<std::size_t>(capacity), kHintBuildList));
    if (!grown) {
        ErrorReport(kPluginIdWorldErrors, kErrorOutOfMemory);
        return false;
    }
    list->triangles = grown;
    list->capacity = capacity;
    return true;
}

}  // namespace

bool MeshBuildListModuleOpen()
{
    if (users == 0) {
        buildLists = FreeListCreateFull(sizeof(MeshBuildList), kListsPerBlock, alignof(MeshBuildList), 1,
                                        &buildListsRecord, kHintBuildLists);
        // The user count is still zero here, so a failed open owes no close and the next open
        // tries again.
        if (!buildLists) {
            return false;
        }
    }
    ++users;
    return true;
}

void MeshBuildListModuleClose()
{
    if (--users == 0) {
        FreeListDestroy(buildLists);
        buildLists = nullptr;
    }
}

MeshBuildList* MeshBuildListCreate(std::int32_t triangleCount)
{
    // This has to come before Grow, where the conversion to an unsigned size would turn a negative
    // count into a huge one.
    if (triangleCount < 0) {
        ErrorReport(kPluginIdWorldErrors, kErrorInvalidValue);
        return nullptr;
    }
    auto* list = static_cast<MeshBuildList*>(FreeListAlloc(buildLists, kHintBuildList));
    if (!list) {
        ErrorReport(kPluginIdWorldErrors, kErrorOutOfMemory);
        return nullptr;
    }
    *list = MeshBuildList{0, 0, nullptr};
    // A count of zero leaves the array null until the first triangle is added.
    if (triangleCount > 0 && !Grow(list, triangleCount)) {
        FreeListFree(buildLists, list);
        return nullptr;
    }
    return list;
}

// Null means that growth failed; the list keeps its earlier triangles and still has to be
// destroyed by the caller.
MeshBuildList* MeshBuildListAddTriangle(MeshBuildList* list, Material* material, std::uint16_t vertex0,
                                        std::uint16_t vertex1, std::uint16_t vertex2, std::uint16_t materialIndex,
                                        std::uint16_t textureOrdinal, std::uint16_t rasterOrdinal,
                                        std::uint16_t pipelineOrdinal)
{
    // Growth is by a single entry, so the count given at creation matters: a list made for 100
    // triangles takes 100 without reallocating, while one made for 0 reallocates at each addition.
    if (list->count == list->capacity && !Grow(list, list->capacity + 1)) {
        return nullptr;
    }
    list->triangles[list->count++] = MeshBuildTriangle{
        {vertex0, vertex1, vertex2}, material, materialIndex, textureOrdinal, rasterOrdinal, pipelineOrdinal};
    return list;
}

int MeshBuildListDestroy(MeshBuildList* list)
{
    MemoryFree(list->triangles);
    FreeListFree(buildLists, list);
    return 1;
}

}  // namespace ox
