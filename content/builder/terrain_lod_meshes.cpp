/*
 * Builds coarser terrain meshes for the sectors of a world, one for each sector and detail level
 * that gd::GiveSectorsLod asks for. GridSpan turns the sector's box into a range of grid cells,
 * and MakeMesh lays fewer, larger quads over that range, taking heights and normals straight from
 * the layout's grid points. The meshes use the world's own material list, so the world must
 * already have its materials.
 */
#include "content/builder/terrain_lod_meshes.h"

#include "content/builder/terrain_world.h"
#include "engine/world/atomic.h"
#include "engine/world/geometry.h"
#include "engine/world/material.h"
#include "engine/world/world.h"
#include "world/level_world_plugin.h"

#include <algorithm>
#include <cmath>

namespace content {

namespace {

// The grid points a sector's box spans along one axis: the first and the number of cells.
struct SSpan {
    std::int32_t first;
    std::int32_t cells;
};

// Rounds to the nearest grid point, as a box edge at 15.999 with cells of 4 means point 4, not 3.
// The clamps keep the span on the grid and at least one cell long, even for a flat box; the grid
// needs two points a side. With 9 points and cells of 4, a box from 16 to 32 gives first 4 and 4
// cells.
SSpan GridSpan(float low, float high, const SLevelLayout& layout)
{
    const std::int32_t last = layout.pointsPerSide - 1;
    const std::int32_t first = std::clamp(static_cast<std::int32_t>(std::lround(low / layout.cellSize)), 0, last - 1);
    const std::int32_t end =
        std::clamp(static_cast<std::int32_t>(std::lround(high / layout.cellSize)), first + 1, last);
    return SSpan{first, end - first};
}

// The grid point of quad corner q of n quads over the span; the ends fall on the span's ends.
std::int32_t GridPoint(const SSpan& span, std::int32_t q, std::int32_t quads)
{
    // Multiplying before dividing spreads uneven cells: 5 cells from point 4 in 2 quads give
    // points 4, 6 and 9.
    return span.first + q * span.cells / quads;
}

ox::Atomic* MakeMesh(const ox::World* world, const SLevelLayout& layout, const SSpan& spanX, const SSpan& spanZ,
                     int lod)
{
    // Each level halves the quads along an axis: 8 cells make 4 quads at level 1 and 2 at level 2.
    // The floor of 1 keeps a narrow sector from losing its mesh and GridPoint from dividing by
    // zero.
    const std::int32_t quadsX = std::max(1, spanX.cells >> lod);
    const std::int32_t quadsZ = std::max(1, spanZ.cells >> lod);
    const std::int32_t sideX = quadsX + 1;
    ox::Geometry* geometry =
        ox::GeometryCreate(sideX * (quadsZ + 1), 2 * quadsX * quadsZ,
                           ox::kGeometryPositions | ox::kGeometryNormals | ox::kGeometryTextured | ox::kGeometryLight);
    if (!geometry) {
        return nullptr;
    }
    const auto n = static_cast<std::size_t>(layout.pointsPerSide);
    for (std::int32_t v = 0; v <= quadsZ; ++v) {
        for (std::int32_t u = 0; u <= quadsX; ++u) {
            const std::int32_t ix = GridPoint(spanX, u, quadsX);
            const std::int32_t iz = GridPoint(spanZ, v, quadsZ);
            // Grid order: x runs fastest, with n points to a row of z.
            const std::size_t at = static_cast<std::size_t>(iz) * n + static_cast<std::size_t>(ix);
            const float x = static_cast<float>(ix) * layout.cellSize;
            const float z = static_cast<float>(iz) * layout.cellSize;
            const std::int32_t vertex = v * sideX + u;
            geometry->morphTargets[0].positions[vertex] = ox::Vector3{x, layout.heights[at], z};
            geometry->morphTargets[0].normals[vertex] =
                ox::Vector3{layout.normals[at].x, layout.normals[at].y, layout.normals[at].z};
            // Taken from the position in the world, not in the sector, so the texture runs on
            // across sector borders.
            geometry->texCoords[0][vertex] = ox::TexCoords{x / kTextureRepeat, z / kTextureRepeat};
        }
    }
    ox::GeometryTriangle* triangle = geometry->triangles;
    for (std::int32_t v = 0; v < quadsZ; ++v) {
        for (std::int32_t u = 0; u < quadsX; ++u) {
            // A quad shows the material of the cell at its middle.
            const std::int32_t middleX = (GridPoint(spanX, u, quadsX) + GridPoint(spanX, u + 1, quadsX)) / 2;
            const std::int32_t middleZ = (GridPoint(spanZ, v, quadsZ) + GridPoint(spanZ, v + 1, quadsZ)) / 2;
            // A cell goes by its lowest corner. Rounding the middle down keeps it inside the quad:
            // points 4 and 5 give cell 4, never the far point, which at the grid's edge starts no
            // cell.
            const std::size_t cell = static_cast<std::size_t>(middleZ) * n + static_cast<std::size_t>(middleX);
            ox::Material* material = ox::MaterialListGetMaterial(&world->materials, TerrainCellMaterial(layout, cell));
            const auto corner = [&](std::int32_t du, std::int32_t dv) {
                // Vertex numbers are 16 bits wide, so a mesh may have at most 65536 vertices.
                return static_cast<std::uint16_t>((v + dv) * sideX + u + du);
            };
            // Wound as the world's triangles, so that the faces look up (+y).
            ox::GeometryTriangleSetVertexIndices(geometry, triangle, corner(0, 0), corner(0, 1), corner(1, 1));
            ox::GeometryTriangleSetMaterial(geometry, triangle++, material);
            ox::GeometryTriangleSetVertexIndices(geometry, triangle, corner(0, 0), corner(1, 1), corner(1, 0));
            ox::GeometryTriangleSetMaterial(geometry, triangle++, material);
        }
    }
    ox::MorphTargetCalcBoundingSphere(&geometry->morphTargets[0], &geometry->morphTargets[0].boundingSphere);
    // The geometry is unlocked only once vertices, triangles and sphere are complete; if that
    // fails, no atomic is made and the result is null.
    ox::Atomic* mesh = ox::GeometryUnlock(geometry) ? ox::AtomicCreate() : nullptr;
    if (mesh) {
        ox::AtomicSetGeometry(mesh, geometry, 0);
    }
    // Drops the local hold in both cases: a finished mesh keeps the geometry through its atomic.
    ox::GeometryDestroy(geometry);
    return mesh;
}

}  // namespace

bool GiveSectorsLodMeshes(ox::World* world, const SLevelLayout& layout)
{
    // The callback holds layout by reference, so it must not be called after this function
    // returns. Only x and z of the box matter, since heights come from the layout.
    return gd::GiveSectorsLod(world, [world, &layout](const ox::WorldSector* sector, int lod) {
        return MakeMesh(world, layout, GridSpan(sector->box.inf.x, sector->box.sup.x, layout),
                        GridSpan(sector->box.inf.z, sector->box.sup.z, layout), lod);
    });
}

}  // namespace content
