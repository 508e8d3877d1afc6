/*
 * Turns a height image, five layer images, a material map and textures into a world with one
 * sector per cell. BuildLevelWorld fills an STerrain in stages: images, then materials, then the
 * cell count and size, which the builders after them need. MakeImport lays two coarse triangles
 * over each cell for BuildGridWorld to cut into sectors. GiveSectorsLod then asks for five meshes
 * per sector, and SectorCell finds the cell that MakeCellMesh has to draw. Coarse and fine
 * geometry both take their points from PointAt, so they agree at the cell corners.
 */
#include "world/level_world_builder.h"

#include "engine/core/image.h"
#include "engine/core/image_formats.h"
#include "engine/core/texture.h"
#include "engine/world/atomic.h"
#include "engine/world/geometry.h"
#include "engine/world/material.h"
#include "engine/world/world.h"
#include "engine/world/world_registries.h"
#include "engine/worldbuilder/world_import.h"
#include "engine/worldbuilder/world_import_parameters.h"
#include "world/grid_partition.h"
#include "world/level_world_plugin.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace gd {

namespace {

// 2^7, which the 7 in MakeCellMesh relies on: mesh 0 gets one quad per pixel. Change both
// together.
constexpr std::int32_t kCellPixels = 128;
// Two cells per side at the least: 256 / 128 = 2.
constexpr std::int32_t kLeastHeightImageWidth = 256;
constexpr int kMostTextures = 10;
constexpr std::uint8_t kTerrainTextureFilter = 6;

struct SImageDestroyer {
    void operator()(ox::Image* image) const { ox::ImageDestroy(image); }
};
using ImagePointer = std::unique_ptr<ox::Image, SImageDestroyer>;

struct SMaterialReleaser {
    void operator()(ox::Material* material) const { ox::MaterialDestroy(material); }
};
using MaterialPointer = std::unique_ptr<ox::Material, SMaterialReleaser>;

struct SImportDestroyer {
    void operator()(ox::WorldImport* import) const { ox::WorldImportDestroy(import); }
};
using ImportPointer = std::unique_ptr<ox::WorldImport, SImportDestroyer>;

// What the meshes and the partition need of the inputs.
struct STerrain {
    // Its width is also the coordinate scale for the layers and the material map, see PixelAt.
    ImagePointer heights;
    std::array<ImagePointer, kSectorLodMeshCount> layers;
    ImagePointer materialMap;
    // The position in this list is the material number used by the import's triangles, so the
    // order must not change once CellMaterial has been asked.
    std::vector<MaterialPointer> materials;  // one per texture found, or one plain
    ox::BoundingBox box;
    std::int32_t cells = 0;  // per side
    float cellSize = 0.0f;
};

// Clearing the lowest set bit of a power of two leaves nothing: 256 & 255 is 0, while 384 & 383 is
// 256. The first test keeps out zero and negative values.
bool IsPowerOfTwo(std::int32_t value)
{
    return value > 0 && (value & (value - 1)) == 0;
}

// The pixel's colour at a position given in height-image pixels, the image scaled to that size.
ox::ColorRGBA PixelAt(const ox::Image* image, std::int32_t sourceWidth, std::int32_t px, std::int32_t pz)
{
    // Scales by the ratio of the widths: position 300 of 512 becomes 150 in an image 256 wide. A
    // mesh's far edge asks for position 512, which would give 256, so the result is held to the
    // last column, 255. The height image is square, so its width serves for z as well.
    const std::int32_t x = std::min(image->width - 1, px * image->width / sourceWidth);
    const std::int32_t z = std::min(image->height - 1, pz * image->height / sourceWidth);
    const std::uint8_t* row = image->pixels + static_cast<std::ptrdiff_t>(z) * image->stride;
    if (image->depth == 32) {
        return ox::ColorRGBA{row[4 * x], row[4 * x + 1], row[4 * x + 2], row[4 * x + 3]};
    }
    // At 4 bits two pixels share a byte, the even one in the high half: x = 5 reads the low half
    // of byte 2.
    const std::uint8_t index =
        image->depth == 8 ? row[x] : static_cast<std::uint8_t>((row[x / 2] >> (x % 2 ? 0 : 4)) & 0xF);
    return image->palette ? image->palette[index] : ox::ColorRGBA{index, index, index, 255};
}

// Keeps out what PixelAt cannot read: it takes every depth other than 32 and 8 as 4 bits, so a 16-
// or 24-bit image must stop here.
bool ImageUsable(const ox::Image* image)
{
    return image && image->pixels && image->width > 0 && image->height > 0 &&
           (image->depth == 32 || ((image->depth == 8 || image->depth == 4) && image->palette));
}

// Positions run from 0 to the image width inclusive, one more than there are pixels. The far edge
// therefore lies exactly on the box while its height repeats the last pixel. With cells 64 wide a
// pixel covers 0.5, so px 256 lies 128 from the box's low x; with y from 0 to 51, a red level of
// 100 gives a height of 20.
ox::Vector3 PointAt(const STerrain& terrain, std::int32_t px, std::int32_t pz)
{
    const std::int32_t width = terrain.heights->width;
    const float pixel = terrain.cellSize / static_cast<float>(kCellPixels);
    const ox::ColorRGBA level = PixelAt(terrain.heights.get(), width, std::min(px, width - 1), std::min(pz, width - 1));
    const float rise = (terrain.box.sup.y - terrain.box.inf.y) * static_cast<float>(level.red) / 255.0f;
    return ox::Vector3{terrain.box.inf.x + static_cast<float>(px) * pixel, terrain.box.inf.y + rise,
                       terrain.box.inf.z + static_cast<float>(pz) * pixel};
}

// The material of a cell: the material map's red level at the cell's centre picks among them.
std::size_t CellMaterial(const STerrain& terrain, std::int32_t cx, std::int32_t cz)
{
    // Samples the middle of the cell, for cell 1 at pixel 128 + 64 = 192. The remainder keeps the
    // index in range: red 7 with three materials picks material 1. The list must not be empty,
    // which MakeMaterials sees to.
    const ox::ColorRGBA pick = PixelAt(terrain.materialMap.get(), terrain.heights->width,
                                       cx * kCellPixels + kCellPixels / 2, cz * kCellPixels + kCellPixels / 2);
    return pick.red % terrain.materials.size();
}

// A grid of quads over one cell, two triangles each, from the height image and layer image `lod`.
ox::Atomic* MakeCellMesh(const STerrain& terrain, std::int32_t cx, std::int32_t cz, int lod)
{
    // Mesh 0 has 128 quads per side, a step of 1 pixel and 129 * 129 = 16641 vertices; mesh 4 has
    // 8 quads, a step of 16 and 81 vertices. Even the largest count fits the 16-bit indices used
    // below.
    const std::int32_t quads = std::int32_t{1} << (7 - lod);
    const std::int32_t step = kCellPixels / quads;
    const std::int32_t side = quads + 1;
    ox::Geometry* geometry = ox::GeometryCreate(side * side, 2 * quads * quads,
                                                ox::kGeometryPositions | ox::kGeometryPrelit | ox::kGeometryTextured);
    if (!geometry) {
        return nullptr;
    }
    const ox::Image* layer = terrain.layers[static_cast<std::size_t>(lod)].get();
    for (std::int32_t v = 0; v < side; ++v) {
        for (std::int32_t u = 0; u < side; ++u) {
            // The last column, u = quads, falls on the first pixel of the next cell, so neighbours
            // drawn at the same detail share their edge points and leave no gap.
            const std::int32_t px = cx * kCellPixels + u * step;
            const std::int32_t pz = cz * kCellPixels + v * step;
            const std::int32_t at = v * side + u;
            geometry->morphTargets[0].positions[at] = PointAt(terrain, px, pz);
            const ox::ColorRGBA colour = PixelAt(layer, terrain.heights->width, px, pz);
            // Packed with red in the lowest byte and full alpha, whatever alpha the layer image
            // has.
            geometry->prelitColors[at] = static_cast<std::uint32_t>(colour.red) |
                                         static_cast<std::uint32_t>(colour.green) << 8 |
                                         static_cast<std::uint32_t>(colour.blue) << 16 | 0xFF000000u;
            // Runs from 0 to 1 over the cell at every detail, so the texture keeps its place when
            // another mesh is chosen.
            geometry->texCoords[0][at] = ox::TexCoords{static_cast<float>(u) / static_cast<float>(quads),
                                                       static_cast<float>(v) / static_cast<float>(quads)};
        }
    }
    ox::Material* material = terrain.materials[CellMaterial(terrain, cx, cz)].get();
    ox::GeometryTriangle* triangle = geometry->triangles;
    for (std::int32_t v = 0; v < quads; ++v) {
        for (std::int32_t u = 0; u < quads; ++u) {
            // The index of a corner of quad (u, v), counted row by row like `at` above.
            const auto corner = [&](std::int32_t du, std::int32_t dv) {
                return static_cast<std::uint16_t>((v + dv) * side + u + du);
            };
            // Both triangles run from +z towards +x, so their normals point up by the right-hand
            // rule; swapping two corners would turn a triangle over.
            ox::GeometryTriangleSetVertexIndices(geometry, triangle, corner(0, 0), corner(0, 1), corner(1, 0));
            ox::GeometryTriangleSetMaterial(geometry, triangle++, material);
            ox::GeometryTriangleSetVertexIndices(geometry, triangle, corner(1, 0), corner(0, 1), corner(1, 1));
            ox::GeometryTriangleSetMaterial(geometry, triangle++, material);
        }
    }
    // Needs the finished positions, so it comes after the vertex loop.
    ox::MorphTargetCalcBoundingSphere(&geometry->morphTargets[0], &geometry->morphTargets[0].boundingSphere);
    if (!ox::GeometryUnlock(geometry)) {
        ox::GeometryDestroy(geometry);
        return nullptr;
    }
    ox::Atomic* mesh = ox::AtomicCreate();
    if (mesh) {
        ox::AtomicSetGeometry(mesh, geometry, 0);
    }
    // Gives up this function's hold on the geometry whether or not there is a mesh; the mesh is
    // relied on to keep its own. A null mesh goes back to the caller, and SetSectorLod then
    // refuses the record.
    ox::GeometryDestroy(geometry);
    return mesh;
}

// The import: one quad of two triangles per cell, so that every cell can become a sector of its own.
ImportPointer MakeImport(const STerrain& terrain)
{
    ImportPointer import(ox::WorldImportCreate());
    if (!import) {
        return nullptr;
    }
    // Added in list order, so that the numbers from CellMaterial name the same materials inside
    // the import.
    for (const MaterialPointer& material : terrain.materials) {
        if (ox::WorldImportAddMaterial(import.get(), material.get()) < 0) {
            return nullptr;
        }
    }
    const std::int32_t cells = terrain.cells;
    // Cells share no vertices, since each needs its own texture coordinates from 0 to 1. Two cells
    // per side make 16 vertices and 8 triangles.
    if (!ox::WorldImportAddVertices(import.get(), 4 * cells * cells) ||
        !ox::WorldImportAddTriangles(import.get(), 2 * cells * cells)) {
        return nullptr;
    }
    ox::WorldImportVertex* vertices = ox::WorldImportGetVertices(import.get());
    ox::WorldImportTriangle* triangles = ox::WorldImportGetTriangles(import.get());
    for (std::int32_t cz = 0; cz < cells; ++cz) {
        for (std::int32_t cx = 0; cx < cells; ++cx) {
            // The cell's four vertices lie together: with two cells per side, cell (1, 0) starts
            // at 4 and cell (0, 1) at 8.
            const std::int32_t first = 4 * (cz * cells + cx);
            for (std::int32_t corner = 0; corner < 4; ++corner) {
                // Corners 0 to 3 are (0, 0), (1, 0), (0, 1) and (1, 1) as (du, dv); the index
                // triples below depend on this order.
                const std::int32_t du = corner % 2;
                const std::int32_t dv = corner / 2;
                ox::WorldImportVertex& vertex = vertices[first + corner];
                vertex.position = PointAt(terrain, (cx + du) * kCellPixels, (cz + dv) * kCellPixels);
                vertex.normal = ox::Vector3{0.0f, 1.0f, 0.0f};
                vertex.prelitColor = ox::ColorRGBA{255, 255, 255, 255};
                vertex.texCoords[0] = ox::TexCoords{static_cast<float>(du), static_cast<float>(dv)};
            }
            const auto material = static_cast<std::int32_t>(CellMaterial(terrain, cx, cz));
            ox::WorldImportTriangle* pair = triangles + 2 * (cz * cells + cx);
            // Same winding and same diagonal as the quads of MakeCellMesh.
            pair[0] = ox::WorldImportTriangle{material, {first, first + 2, first + 1}, nullptr};
            pair[1] = ox::WorldImportTriangle{material, {first + 1, first + 2, first + 3}, nullptr};
        }
    }
    return import;
}

// The cell of the height image under the sector's middle.
std::pair<std::int32_t, std::int32_t> SectorCell(const STerrain& terrain, const ox::WorldSector* sector)
{
    // The middle lies half a cell away from any border, so rounding in the sector's box cannot tip
    // the result into a neighbour.
    const float midX = (sector->box.inf.x + sector->box.sup.x) * 0.5f;
    const float midZ = (sector->box.inf.z + sector->box.sup.z) * 0.5f;
    const auto cell = [&terrain](float offset) {
        // With cells 64 wide, an offset of 96 gives floor(1.5) = 1. The clamp keeps the cell
        // inside the image for offsets at or beyond the box's edge.
        return std::clamp(static_cast<std::int32_t>(std::floor(offset / terrain.cellSize)), 0, terrain.cells - 1);
    };
    return {cell(midX - terrain.box.inf.x), cell(midZ - terrain.box.inf.z)};
}

bool LoadImages(const SLevelWorldSource& source, STerrain& terrain)
{
    terrain.heights.reset(ox::ImageRead(source.heightImagePath.c_str()));
    const ox::Image* heights = terrain.heights.get();
    // The height image has to be square because its width stands for both axes, and a power of two
    // so that it divides into whole cells. The other images only need to be readable, as PixelAt
    // scales them.
    if (!ImageUsable(heights) || heights->width != heights->height || !IsPowerOfTwo(heights->width) ||
        heights->width < kLeastHeightImageWidth) {
        return false;
    }
    for (std::size_t i = 0; i < terrain.layers.size(); ++i) {
        terrain.layers[i].reset(ox::ImageRead((source.layerBaseName + std::to_string(i) + ".png").c_str()));
        if (!ImageUsable(terrain.layers[i].get())) {
            return false;
        }
    }
    terrain.materialMap.reset(ox::ImageRead(source.materialMapPath.c_str()));
    return ImageUsable(terrain.materialMap.get());
}

bool MakeMaterials(const SLevelWorldSource& source, STerrain& terrain)
{
    for (int i = 0; i < kMostTextures; ++i) {
        ox::Texture* texture = ox::TextureRead((source.textureBaseName + std::to_string(i)).c_str(), nullptr);
        // The first gap ends the search: with texture 2 missing, texture 3 is not tried. Having no
        // texture at all is no failure.
        if (!texture) {
            break;
        }
        texture->filterMode = kTerrainTextureFilter;
        MaterialPointer material(ox::MaterialCreate());
        if (material) {
            ox::MaterialSetTexture(material.get(), texture);
        }
        // Gives back the reference from TextureRead on both paths, before the material is tested,
        // so that a failed material does not leak the texture.
        ox::TextureDestroy(texture);
        if (!material) {
            return false;
        }
        terrain.materials.push_back(std::move(material));
    }
    // One untextured material stands in, so CellMaterial never divides by zero.
    if (terrain.materials.empty()) {
        terrain.materials.emplace_back(ox::MaterialCreate());
    }
    // Can be null only for the plain material; the loop has already turned back on a failed one.
    return terrain.materials.back() != nullptr;
}

ox::World* BuildWorld(const STerrain& terrain)
{
    ImportPointer import = MakeImport(terrain);
    if (!import) {
        return nullptr;
    }
    ox::WorldImportParameters parameters;
    ox::WorldImportParametersInit(&parameters);
    parameters.overlapFraction = 0.0f;
    // Passes the level box itself along with the cell size, so that the grid can line up with the
    // cells of the images.
    parameters.useUserBox = 1;
    parameters.userBox = terrain.box;
    parameters.worldFlags = ox::kBuilderFlagPrelit | ox::kBuilderFlagTextured | ox::kBuilderFlagNormals;
    parameters.texCoordSetCount = 1;
    return BuildGridWorld(import.get(), &parameters, terrain.cellSize);
}

}  // namespace

ox::World* BuildLevelWorld(const SLevelWorldSource& source)
{
    const ox::BoundingBox& box = source.box;
    const float width = box.sup.x - box.inf.x;
    // Tested before any image is read, since without the plug-in no sector could hold a record.
    if (ox::WorldGetPluginOffset(kPluginIdLevelWorld) < 0) {
        return nullptr;
    }
    STerrain terrain;
    terrain.box = box;
    // The order matters: the materials come after the images, and neither is read for a bad box. A
    // NaN width is refused by the != test.
    if (width <= 0.0f || width != box.sup.z - box.inf.z || !LoadImages(source, terrain) ||
        !MakeMaterials(source, terrain)) {
        return nullptr;
    }
    // An image 512 wide gives 4 cells, and over a box 256 wide each cell is 64. The division
    // leaves no remainder, because LoadImages accepts only powers of two from 256 up.
    terrain.cells = terrain.heights->width / kCellPixels;
    terrain.cellSize = width / static_cast<float>(terrain.cells);
    ox::World* world = BuildWorld(terrain);
    if (!world) {
        return nullptr;
    }
    // Holds the terrain by reference, which is enough as GiveSectorsLod calls it only before
    // returning.
    const auto makeMesh = [&terrain](const ox::WorldSector* sector, int lod) {
        const auto [cx, cz] = SectorCell(terrain, sector);
        return MakeCellMesh(terrain, cx, cz, lod);
    };
    // On failure some sectors may already own records; they go with the world, through
    // DestructSector.
    if (!GiveSectorsLod(world, makeMesh)) {
        ox::WorldDestroy(world);
        return nullptr;
    }
    return world;
}

}  // namespace gd
