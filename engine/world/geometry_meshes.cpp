#include "engine/core/error.h"
#include "engine/core/memory.h"
#include "engine/core/texture.h"
#include "engine/world/geometry.h"
#include "engine/world/mesh.h"
#include "engine/world/world_ids.h"

namespace ox {

namespace {

constexpr MemoryHint kHintOrdinals = kMemoryHintTemporary | kChunkGeometry;

// The position of the value among those seen so far, appended when new.
std::uint16_t OrdinalOf(const void** seen, std::int32_t* seenCount, const void* value)
{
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
    std::uint16_t* texture;
    std::uint16_t* raster;
    std::uint16_t* pipeline;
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
    ordinals->raster[index] =
        OrdinalOf(ordinals->seenRasters, &ordinals->rasterCount, texture ? texture->raster : nullptr);
    ordinals->pipeline[index] = OrdinalOf(ordinals->seenPipelines, &ordinals->pipelineCount, material->pipeline);
}

bool MakeOrdinals(MaterialOrdinals* ordinals, std::int32_t materialCount)
{
    const std::size_t m = static_cast<std::size_t>(materialCount) + 1;
    auto* words = static_cast<std::uint16_t*>(MemoryCalloc(3 * m, sizeof(std::uint16_t), kHintOrdinals));
    auto* pointers = static_cast<const void**>(MemoryCalloc(3 * m, sizeof(const void*), kHintOrdinals));
    auto* numbered = static_cast<std::uint8_t*>(MemoryCalloc(m, 1, kHintOrdinals));
    *ordinals =
        MaterialOrdinals{words, words + m, words + 2 * m, numbered, pointers, pointers + m, pointers + 2 * m, 0, 0, 0};
    if (words && pointers && numbered) {
        return true;
    }
    ErrorReport(kPluginIdWorldErrors, kErrorOutOfMemory);
    return false;
}

void FreeOrdinals(MaterialOrdinals* ordinals)
{
    MemoryFree(ordinals->texture);
    MemoryFree(ordinals->seenTextures);
    MemoryFree(ordinals->numbered);
}

bool FillBuildList(const Geometry* geometry, MeshBuildList* list, MaterialOrdinals* ordinals)
{
    const std::int32_t triangles = geometry->triangles ? geometry->triangleCount : 0;
    for (std::int32_t t = 0; t < triangles; ++t) {
        const GeometryTriangle& triangle = geometry->triangles[t];
        Material* material = nullptr;
        std::uint16_t texture = 0;
        std::uint16_t raster = 0;
        std::uint16_t pipeline = 0;
        if (triangle.materialIndex != kGeometryNoMaterial) {
            material = geometry->materials.materials[triangle.materialIndex];
            Number(ordinals, material, triangle.materialIndex);
            texture = ordinals->texture[triangle.materialIndex];
            raster = ordinals->raster[triangle.materialIndex];
            pipeline = ordinals->pipeline[triangle.materialIndex];
        }
        if (!MeshBuildListAddTriangle(list, material, triangle.vertices[0], triangle.vertices[1], triangle.vertices[2],
                                      triangle.materialIndex, texture, raster, pipeline)) {
            return false;
        }
    }
    return true;
}

}  // namespace

Geometry* GeometryUnlock(Geometry* geometry)
{
    if (geometry->meshes) {
        return geometry;
    }
    MaterialOrdinals ordinals;
    MeshBuildList* list = MakeOrdinals(&ordinals, geometry->materials.count)
                              ? MeshBuildListCreate(geometry->triangles ? geometry->triangleCount : 0)
                              : nullptr;
    const bool filled = list && FillBuildList(geometry, list, &ordinals);
    FreeOrdinals(&ordinals);
    if (!filled) {
        if (list) {
            MeshBuildListDestroy(list);
        }
        return nullptr;
    }
    // The builder destroys the list whether or not it succeeds.
    geometry->meshes = MeshBuild(list, geometry->format & kGeometryStrips);
    return geometry->meshes ? geometry : nullptr;
}

}  // namespace ox
