/*
 * Carries a build list from loose triangles to a finished header: the triangles are sorted into
 * material groups, a builder collects each group's indices in a part, and the parts are copied
 * into one block. The group functions compare a triangle's material only with that of the group's
 * first entry, so they need the sort to have run. Index arrays belong to their parts until these
 * are destroyed, since assembly copies rather than takes them.
 */
#include "engine/world/mesh_parts.h"

#include <algorithm>
#include <cstring>

#include "engine/core/error.h"
#include "engine/core/raster.h"
#include "engine/core/texture.h"
#include "engine/world/material.h"
#include "engine/world/world_ids.h"

namespace ox {

namespace {

constexpr MemoryHint kHintBuild = kMemoryHintTemporary | kPluginIdMeshes;
constexpr std::uint32_t kFirstCapacity = 64;

// The pixel formats of the format byte that carry alpha: 1555, 4444 and 8888.
constexpr std::uint8_t kPixel1555 = 1;
constexpr std::uint8_t kPixel4444 = 3;
constexpr std::uint8_t kPixel8888 = 5;

// The material's own alpha decides first; a fully opaque color still counts as transparent when
// the raster's pixel format carries alpha. No material means opaque.
bool IsTransparent(const Material* material)
{
    if (!material) {
        return false;
    }
    if (material->color.alpha != 255) {
        return true;
    }
    const Raster* raster = material->texture ? material->texture->raster : nullptr;
    const std::uint8_t pixel = raster ? raster->format & kRasterFormatPixelMask : 0;
    return pixel == kPixel1555 || pixel == kPixel4444 || pixel == kPixel8888;
}

// Entries of one material must compare equal, so every entry of a material carries the smallest
// material index that any of them has (a list may hold one material twice); different materials
// with the same key are told apart by their address, which keeps the order strict.
struct SortKey {
    std::uint32_t transparent;
    std::uint16_t raster;
    std::uint16_t pipeline;
    std::uint16_t texture;
    std::uint16_t materialIndex;
    const Material* material;
};

// Compares field by field and gives false both ways for equal keys, as std::sort requires. False
// sorts below true, which puts opaque triangles first.
bool KeyBefore(const MeshBuildTriangle& a, const MeshBuildTriangle& b)
{
    const SortKey ka{IsTransparent(a.material), a.rasterOrdinal, a.pipelineOrdinal,
                     a.textureOrdinal,          a.materialIndex, a.material};
    const SortKey kb{IsTransparent(b.material), b.rasterOrdinal, b.pipelineOrdinal,
                     b.textureOrdinal,          b.materialIndex, b.material};
    if (ka.transparent != kb.transparent) {
        return ka.transparent < kb.transparent;
    }
    if (ka.raster != kb.raster) {
        return ka.raster < kb.raster;
    }
    if (ka.pipeline != kb.pipeline) {
        return ka.pipeline < kb.pipeline;
    }
    if (ka.texture != kb.texture) {
        return ka.texture < kb.texture;
    }
    if (ka.materialIndex != kb.materialIndex) {
        return ka.materialIndex < kb.materialIndex;
    }
    return ka.material < kb.material;
}

// Sorting by address and then index puts the smallest index at the head of each run, from where it
// is copied to the rest. If a material stands at positions 2 and 5, all its triangles get 2;
// otherwise another material at 3 with equal ordinals would sort between them and split the group.
void GiveEachMaterialOneIndex(MeshBuildList* list)
{
    MeshBuildTriangle* first = list->triangles;
    MeshBuildTriangle* last = first + list->count;
    std::sort(first, last, [](const MeshBuildTriangle& a, const MeshBuildTriangle& b) {
        return a.material != b.material ? a.material < b.material : a.materialIndex < b.materialIndex;
    });
    for (MeshBuildTriangle* run = first; run != last;) {
        MeshBuildTriangle* end = run;
        while (end != last && end->material == run->material) {
            end->materialIndex = run->materialIndex;
            ++end;
        }
        run = end;
    }
}

}  // namespace

bool MeshIndicesAppend(MeshIndices* indices, std::uint16_t index)
{
    if (indices->count == indices->capacity) {
        // Capacity runs 64, 128, 256 and so on, so the cost of copying stays small per appended
        // index.
        const std::uint32_t capacity = indices->capacity ? indices->capacity * 2 : kFirstCapacity;
        auto* grown = static_cast<std::uint16_t*>(
            MemoryRealloc(indices->indices, sizeof(std::uint16_t) * capacity, kHintBuild | kMemoryHintGrow));
        if (!grown) {
            ErrorReport(kPluginIdWorldErrors, kErrorOutOfMemory);
            return false;
        }
        // The fields change only after the reallocation has succeeded, so a failure leaves the
        // array usable and still owned.
        indices->indices = grown;
        indices->capacity = capacity;
    }
    indices->indices[indices->count++] = index;
    return true;
}

void MeshIndicesFree(MeshIndices* indices)
{
    MemoryFree(indices->indices);
    *indices = MeshIndices{nullptr, 0, 0};
}

// The index pass has to come first: it leaves the list in address order, and the second sort then
// sets the final order from the shared indices.
void MeshSortByMaterial(MeshBuildList* list)
{
    GiveEachMaterialOneIndex(list);
    std::sort(list->triangles, list->triangles + list->count, &KeyBefore);
}

// For a start inside the list the result is at least start + 1, which is what lets loops over the
// groups advance.
std::int32_t MeshGroupEnd(const MeshBuildList* list, std::int32_t start)
{
    std::int32_t end = start;
    while (end < list->count && list->triangles[end].material == list->triangles[start].material) {
        ++end;
    }
    return end;
}

std::int32_t MeshGroupCount(const MeshBuildList* list)
{
    std::int32_t groups = 0;
    for (std::int32_t start = 0; start < list->count; start = MeshGroupEnd(list, start)) {
        ++groups;
    }
    return groups;
}

// The zeroes make each part's index array an empty one that MeshIndicesAppend can grow.
MeshPart* MeshPartsCreate(std::int32_t count)
{
    auto* parts = static_cast<MeshPart*>(MemoryCalloc(static_cast<std::size_t>(count), sizeof(MeshPart), kHintBuild));
    if (!parts) {
        ErrorReport(kPluginIdWorldErrors, kErrorOutOfMemory);
    }
    return parts;
}

void MeshPartsDestroy(MeshPart* parts, std::int32_t count)
{
    // Null is accepted so that a builder can run the same cleanup after MeshPartsCreate has
    // failed.
    if (!parts) {
        return;
    }
    for (std::int32_t i = 0; i < count; ++i) {
        MeshIndicesFree(&parts[i].indices);
    }
    MemoryFree(parts);
}

MeshHeader* MeshHeaderAssemble(std::uint32_t flags, const MeshPart* parts, std::int32_t count)
{
    // The sum is 64 bits wide so that an excess is seen rather than wrapped: two parts of
    // 3000000000 indices give 6000000000, which is above the limit.
    std::uint64_t total = 0;
    for (std::int32_t i = 0; i < count; ++i) {
        total += parts[i].indices.count;
    }
    if (total > UINT32_MAX) {
        ErrorReport(kPluginIdWorldErrors, kErrorInvalidValue);
        return nullptr;
    }
    MeshHeader* header = MeshHeaderCreate(flags, count, static_cast<std::uint32_t>(total));
    if (!header) {
        return nullptr;
    }
    Mesh* meshes = MeshHeaderMeshes(header);
    std::uint16_t* next = MeshHeaderIndexArea(header);
    for (std::int32_t i = 0; i < count; ++i) {
        // Each mesh points into the shared index area right after the one before: counts of 5, 0
        // and 7 start at 0, 5 and 5.
        meshes[i] = Mesh{next, parts[i].indices.count, parts[i].material};
        // An empty part may have a null array, which memcpy must not be given even for zero bytes.
        if (parts[i].indices.count) {
            std::memcpy(next, parts[i].indices.indices, sizeof(std::uint16_t) * parts[i].indices.count);
        }
        next += parts[i].indices.count;
    }
    return header;
}

}  // namespace ox
