/*
 * Builds an owner's mesh by asking a callback for each triangle, looking up its material and
 * adding it to a build list that MeshBuild then consumes. Textures, rasters and pipelines are
 * replaced by small ordinals in order of first use, which gives the later sort a key that does not
 * depend on their addresses. The ordinals are worked out once per position in the material list
 * and kept in scratch arrays. Those arrays can go before the build starts because the list entries
 * carry the values themselves.
 */
#include "engine/world/mesh_owner_build.h"
#include "engine/core/error.h"
#include "engine/core/memory.h"
#include "engine/core/texture.h"
#include "engine/world/world_ids.h"

namespace ox {

namespace {

constexpr MemoryHint kHintOrdinals = kMemoryHintTemporary | kPluginIdMeshes;

// The position of the value among those seen so far, appended when new.
std::uint16_t OrdinalOf(const void** seen, std::int32_t* seenCount, const void* value)
{
    // A linear search gives repeated values their first number: textures T, U, T become 0, 1, 0.
    // The array needs room for one more entry whenever the value is new.
    for (std::int32_t i = 0; i < *seenCount; ++i) {
        if (seen[i] == value) {
            return static_cast<std::uint16_t>(i);
        }
    }
    seen[*seenCount] = value;
    return static_cast<std::uint16_t>((*seenCount)++);
}

// The texture, raster and pipeline ordinals of every material of the list, numbered in the order in
// which the triangles first use them.
struct MaterialOrdinals {
    // Start of the block that also holds the raster and pipeline arrays, so it is the one of the
    // three that gets freed.
    std::uint16_t* texture;
    std::uint16_t* raster;
    std::uint16_t* pipeline;
    // A separate flag is needed because 0 is a valid ordinal and cannot mean "not numbered yet".
    std::uint8_t* numbered;
    const void** seenTextures;
    const void** seenRasters;
    const void** seenPipelines;
    std::int32_t textureCount;
    std::int32_t rasterCount;
    std::int32_t pipelineCount;
};

void Number(MaterialOrdinals* ordinals, const Material* material, std::int32_t index)
{
    if (ordinals->numbered[index]) {
        return;
    }
    ordinals->numbered[index] = 1;
    const Texture* texture = material->texture;
    ordinals->texture[index] = OrdinalOf(ordinals->seenTextures, &ordinals->textureCount, texture);
    // Null counts as a value like any other, so a material without a texture shares its raster
    // ordinal with one whose texture has no raster.
    ordinals->raster[index] =
        OrdinalOf(ordinals->seenRasters, &ordinals->rasterCount, texture ? texture->raster : nullptr);
    ordinals->pipeline[index] = OrdinalOf(ordinals->seenPipelines, &ordinals->pipelineCount, material->pipeline);
}

bool MakeOrdinals(MaterialOrdinals* ordinals, std::int32_t materialCount)
{
    // The extra entry keeps the sizes above zero for an empty material list. With 4 materials m is
    // 5, and the 15 words split into texture 0 to 4, raster 5 to 9 and pipeline 10 to 14.
    const std::size_t m = static_cast<std::size_t>(materialCount) + 1;
    auto* words = static_cast<std::uint16_t*>(MemoryCalloc(3 * m, sizeof(std::uint16_t), kHintOrdinals));
    auto* pointers = static_cast<const void**>(MemoryCalloc(3 * m, sizeof(const void*), kHintOrdinals));
    auto* numbered = static_cast<std::uint8_t*>(MemoryCalloc(m, 1, kHintOrdinals));
    if (words && pointers && numbered) {
        *ordinals = MaterialOrdinals{
            words, words + m, words + 2 * m, numbered, pointers, pointers + m, pointers + 2 * m, 0, 0, 0};
        return true;
    }
    // What did come is handed back through the fields FreeOrdinals frees; nothing is offset from a null block.
    *ordinals = MaterialOrdinals{words, nullptr, nullptr, numbered, pointers, nullptr, nullptr, 0, 0, 0};
    ErrorReport(kPluginIdWorldErrors, kErrorOutOfMemory);
    return false;
}

void FreeOrdinals(MaterialOrdinals* ordinals)
{
    MemoryFree(ordinals->texture);
    MemoryFree(ordinals->seenTextures);
    MemoryFree(ordinals->numbered);
}

bool FillBuildList(const void* owner, std::int32_t triangleCount, MeshOwnerTriangleAt triangleAt,
                   const MaterialList* materials, MeshBuildList* list, MaterialOrdinals* ordinals)
{
    for (std::int32_t t = 0; t < triangleCount; ++t) {
        std::uint16_t vertices[3];
        std::uint16_t index;
        triangleAt(owner, t, vertices, &index);
        Material* material = nullptr;
        std::uint16_t texture = 0;
        std::uint16_t raster = 0;
        std::uint16_t pipeline = 0;
        // A triangle without a material keeps ordinals of 0, which the first numbered material
        // also has; the null material pointer still keeps the two in separate groups.
        if (index != kMeshOwnerNoMaterial) {
            material = materials->materials[index];
            Number(ordinals, material, index);
            texture = ordinals->texture[index];
            raster = ordinals->raster[index];
            pipeline = ordinals->pipeline[index];
        }
        if (!MeshBuildListAddTriangle(list, material, vertices[0], vertices[1], vertices[2], index, texture, raster,
                                      pipeline)) {
            return false;
        }
    }
    return true;
}

}  // namespace

MeshHeader* MeshBuildForOwner(const void* owner, std::int32_t triangleCount, MeshOwnerTriangleAt triangleAt,
                              const MaterialList* materials, std::uint32_t stripFlag)
{
    MaterialOrdinals ordinals;
    // MakeOrdinals fills the structure on failure too, so FreeOrdinals can run on every path.
    // Creating the list at full size spares the additions from growing it.
    MeshBuildList* list = MakeOrdinals(&ordinals, materials->count) ? MeshBuildListCreate(triangleCount) : nullptr;
    const bool filled = list && FillBuildList(owner, triangleCount, triangleAt, materials, list, &ordinals);
    FreeOrdinals(&ordinals);
    if (!filled) {
        // A partly filled list has not reached MeshBuild, so it has to be destroyed here.
        if (list) {
            MeshBuildListDestroy(list);
        }
        return nullptr;
    }
    // The builder destroys the list whether or not it succeeds.
    return MeshBuild(list, stripFlag);
}

}  // namespace ox
