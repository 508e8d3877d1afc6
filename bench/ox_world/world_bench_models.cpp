/*
 * Starts the engine once for the world benchmarks and builds flat grid geometries for them. The
 * outcome of the start is kept in a function-local static, so later callers get the first result.
 * The grid builder calls straight into the engine's geometry and material functions and does not
 * start the engine itself, so StartWorldEngine has to succeed first.
 */
#include "world_bench_models.h"

#include <cstdlib>

#include "engine/core/engine.h"
#include "engine/d3d9/d3d9_device.h"
#include "engine/world/geometry.h"
#include "engine/world/material.h"
#include "engine/world/particle.h"
#include "engine/world/particle_batch.h"
#include "engine/world/world_plugin.h"

namespace bench {

bool StartWorldEngine()
{
    // The lambda runs at the first call only, so a failed start is remembered and not tried again.
    static const bool started = [] {
        ::setenv("SKARNHOLM_VIDEO", "null", 1);
        ox::EngineSetDriver(ox::D3D9GetEngineDriver());
        ox::EngineOpenParams params{nullptr};
        // The && chain fixes the order: initialise, attach the modules, open, start. The first
        // step that fails skips all those after it.
        return ox::EngineInit(nullptr, 0, 0x400000) == 1 && ox::WorldPluginAttach() &&
               ox::ParticleBatchPluginAttach() == 1 && ox::ParticlePluginAttach() == 1 &&
               ox::EngineOpen(&params) == 1 && ox::EngineStart() == 1;
    }();
    return started;
}

ox::Geometry* MakeGridGeometry(std::int32_t columns, std::int32_t rows, std::uint32_t flags)
{
    ox::Geometry* geometry = ox::GeometryCreate((columns + 1) * (rows + 1), 2 * columns * rows, flags);
    if (!geometry) {
        return nullptr;
    }
    ox::Material* material = ox::MaterialCreate();
    for (std::int32_t z = 0; z <= rows; ++z) {
        for (std::int32_t x = 0; x <= columns; ++x) {
            // Vertices lie row by row along x: with 2 columns, x = 1 and z = 1 give 1 * 3 + 1 = 4.
            const std::int32_t v = z * (columns + 1) + x;
            geometry->morphTargets[0].positions[v] = ox::Vector3{static_cast<float>(x), 0.0f, static_cast<float>(z)};
            for (std::int32_t set = 0; set < geometry->texCoordSetCount; ++set) {
                geometry->texCoords[set][v] = ox::TexCoords{static_cast<float>(x), static_cast<float>(z)};
            }
        }
    }
    ox::GeometryTriangle* triangle = geometry->triangles;
    for (std::int32_t z = 0; z < rows; ++z) {
        for (std::int32_t x = 0; x < columns; ++x) {
            const auto v = [&](std::int32_t dx, std::int32_t dz) {
                // Indices are cut to 16 bits, so (columns + 1) * (rows + 1) must not exceed
                // 65,536.
                return static_cast<std::uint16_t>((z + dz) * (columns + 1) + x + dx);
            };
            // Both triangles of a quad share the diagonal from (0, 1) to (1, 0) and wind the same
            // way.
            ox::GeometryTriangleSetVertexIndices(geometry, triangle, v(0, 0), v(0, 1), v(1, 0));
            ox::GeometryTriangleSetMaterial(geometry, triangle++, material);
            ox::GeometryTriangleSetVertexIndices(geometry, triangle, v(1, 0), v(0, 1), v(1, 1));
            ox::GeometryTriangleSetMaterial(geometry, triangle++, material);
        }
    }
    ox::MaterialDestroy(material);
    // Reads the finished positions, so it has to follow the vertex loop.
    ox::MorphTargetCalcBoundingSphere(&geometry->morphTargets[0], &geometry->morphTargets[0].boundingSphere);
    return ox::GeometryUnlock(geometry);
}

}  // namespace bench
