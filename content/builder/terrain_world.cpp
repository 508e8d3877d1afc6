/*
 * Turns the layout's square grid of points into the bytes of a world chunk. TerrainWorldBytes has
 * the local helpers fill an import with materials, vertices and triangles, has that built into a
 * world of square sectors, lets GiveSectorsLodMeshes add its records and then streams the world to
 * memory. Materials go in first and in the order of kTerrainTextures, because the triangles name
 * them by index. A refused step yields an empty vector, and what was made before it is released.
 */
#include "content/builder/terrain_world.h"

#include "content/builder/builder_engine.h"
#include "content/builder/named_texture.h"
#include "content/builder/terrain_lod_meshes.h"
#include "engine/core/texture.h"
#include "engine/world/material.h"
#include "engine/world/normal_map.h"
#include "engine/world/world.h"
#include "engine/worldbuilder/world_import.h"
#include "engine/worldbuilder/world_import_parameters.h"
#include "world/grid_partition.h"

#include <memory>

namespace content {

const char* const kTerrainTextures[4] = {"grass", "road", "rock", "sand"};

namespace {

// The world's material of a surface type.
std::int32_t MaterialOf(std::uint8_t surfaceType)
{
    // Road and pad share material 1, and a type without a case falls back to 0, so the result is
    // always a valid index into kTerrainTextures.
    switch (surfaceType) {
    case kSurfaceRoad:
    case kSurfacePad:
        return 1;
    case kSurfaceRock:
        return 2;
    case kSurfaceSand:
        return 3;
    default:
        return 0;
    }
}

struct SImportDeleter {
    void operator()(ox::WorldImport* import) const { ox::WorldImportDestroy(import); }
};
using ImportPtr = std::unique_ptr<ox::WorldImport, SImportDeleter>;

bool AddMaterials(ox::WorldImport* import)
{
    for (const char* name : kTerrainTextures) {
        ox::Material* material = TexturedMaterial(name);
        if (!material) {
            return false;
        }
        ox::Texture* normalMap = NamedTexture(std::string(name) + kNormalMapSuffix);
        ox::NormalMapMaterialSetNormalMap(material, normalMap);
        ox::TextureDestroy(normalMap);
        const std::int32_t index = ox::WorldImportAddMaterial(import, material);
        // Released before the index is checked, so that the failing way out leaves no material
        // behind either.
        ox::MaterialDestroy(material);
        if (index < 0) {
            return false;
        }
    }
    return true;
}

ImportPtr TerrainImport(const SLevelLayout& layout)
{
    ImportPtr import(ox::WorldImportCreate());
    const std::int32_t n = layout.pointsPerSide;
    const std::int32_t cells = n - 1;
    // The chain stops at the first refusal, and the deleter then frees the half-filled import. For
    // n = 3 points per side it asks for 9 vertices and 2 * 2 * 2 = 8 triangles.
    if (!import || !AddMaterials(import.get()) || !ox::WorldImportAddVertices(import.get(), n * n) ||
        !ox::WorldImportAddTriangles(import.get(), 2 * cells * cells)) {
        return nullptr;
    }
    for (std::int32_t iz = 0; iz < n; ++iz) {
        for (std::int32_t ix = 0; ix < n; ++ix) {
            // Points run along x first, then z; heights, normals, vertices and the triangle
            // corners below all share this index.
            const std::size_t at = static_cast<std::size_t>(iz) * n + ix;
            const float x = static_cast<float>(ix) * layout.cellSize;
            const float z = static_cast<float>(iz) * layout.cellSize;
            ox::WorldImportVertex& vertex = import->vertices[at];
            vertex.position = ox::Vector3{x, layout.heights[at], z};
            vertex.normal = ox::Vector3{layout.normals[at].x, layout.normals[at].y, layout.normals[at].z};
            vertex.texCoords[0] = ox::TexCoords{x / kTextureRepeat, z / kTextureRepeat};
        }
    }
    std::int32_t t = 0;
    for (std::int32_t iz = 0; iz < cells; ++iz) {
        for (std::int32_t ix = 0; ix < cells; ++ix) {
            // The cell's lowest corner, with a + n one row further in z. With n = 3 the cell at ix
            // = 1, iz = 0 has a = 1 and gives the triangles 1, 4, 5 and 1, 5, 2.
            const std::int32_t a = iz * n + ix;
            const std::int32_t material = TerrainCellMaterial(layout, static_cast<std::size_t>(a));
            // Wound so that the faces look up (+y).
            import->triangles[t++] = ox::WorldImportTriangle{material, {a, a + n, a + n + 1}, nullptr};
            import->triangles[t++] = ox::WorldImportTriangle{material, {a, a + n + 1, a + 1}, nullptr};
        }
    }
    return import;
}

}  // namespace

std::int32_t TerrainCellMaterial(const SLevelLayout& layout, std::size_t corner)
{
    const std::size_t n = static_cast<std::size_t>(layout.pointsPerSide);
    // The corner must not lie in the last row or column, or the other three would leave the cell
    // or the array. Pads count as road here, since both have material 1.
    for (const std::size_t at : {corner, corner + 1, corner + n, corner + n + 1}) {
        if (MaterialOf(layout.surfaceTypes[at]) == 1) {
            return 1;
        }
    }
    return MaterialOf(layout.surfaceTypes[corner]);
}

std::vector<std::uint8_t> TerrainWorldBytes(const SLevelLayout& layout, std::int32_t sectorsPerSide)
{
    ImportPtr import = TerrainImport(layout);
    if (!import) {
        return {};
    }
    ox::WorldImportParameters parameters;
    ox::WorldImportParametersInit(&parameters);
    // The grid is the terrain as the game's surface grid sees it: no welding, merging or new normals.
    parameters.computeNormals = 0;
    parameters.runConditioningHook = 0;
    parameters.repairTJunctions = 0;
    parameters.enforceLimits = 0;
    parameters.worldFlags = ox::kBuilderFlagTextured | ox::kBuilderFlagNormals | 0x20;
    parameters.texCoordSetCount = 1;
    ox::World* world =
        gd::BuildGridWorld(import.get(), &parameters, layout.extent / static_cast<float>(sectorsPerSide));
    if (!world) {
        return {};
    }
    // Must come before the writing, so that the stream carries the meshes.
    if (!GiveSectorsLodMeshes(world, layout)) {
        ox::WorldDestroy(world);
        return {};
    }
    std::vector<std::uint8_t> bytes =
        StreamBytes([world](ox::Stream* stream) { return ox::WorldStreamWrite(world, stream) != nullptr; });
    ox::WorldDestroy(world);
    return bytes;
}

}  // namespace content
