// Building the world of a terrain of 128 × 128 cells (32,768 triangles, three materials) with the
// default strategies, against merely copying its triangles into one sector: the same build with a
// terminator that stops at the root, no conditioning and no repair.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>

#include "engine/core/engine.h"
#include "engine/d3d9/d3d9_device.h"
#include "engine/world/material.h"
#include "engine/world/world_plugin.h"
#include "engine/worldbuilder/partition.h"
#include "engine/worldbuilder/world_builder.h"

namespace {

// 128 * 128 * 2 = 32,768 triangles over 129 * 129 = 16,641 vertices.
constexpr std::int32_t kCells = 128;

bool StartEngine()
{
    ::setenv("SKARNHOLM_VIDEO", "null", 1);
    ox::EngineSetDriver(ox::D3D9GetEngineDriver());
    ox::EngineOpenParams params{nullptr};
    // Each step runs only if the one before it succeeded, so the modules are attached between
    // initialising and opening.
    return ox::EngineInit(nullptr, 0, 0x400000) && ox::WorldPluginAttach() && ox::EngineOpen(&params) &&
           ox::EngineStart();
}

ox::WorldImport* MakeTerrain()
{
    ox::WorldImport* import = ox::WorldImportCreate();
    // Triangles name these materials by index, 0 to 2.
    for (std::int32_t m = 0; m < 3; ++m) {
        ox::Material* material = ox::MaterialCreate();
        ox::WorldImportAddMaterial(import, material);
        ox::MaterialDestroy(material);
    }
    constexpr std::int32_t side = kCells + 1;
    ox::WorldImportAddVertices(import, side * side);
    for (std::int32_t z = 0; z < side; ++z) {
        for (std::int32_t x = 0; x < side; ++x) {
            ox::WorldImportVertex& vertex = import->vertices[z * side + x];
            // The height waves between -3 and 3, so the surface is not flat, while every normal
            // below points straight up.
            vertex.position = ox::Vector3{static_cast<float>(x), 3.0f * std::sin(x * 0.1f) * std::cos(z * 0.13f),
                                          static_cast<float>(z)};
            vertex.normal = ox::Vector3{0.0f, 1.0f, 0.0f};
            vertex.texCoords[0] = ox::TexCoords{x * 0.25f, z * 0.25f};
        }
    }
    ox::WorldImportAddTriangles(import, kCells * kCells * 2);
    std::int32_t t = 0;
    for (std::int32_t z = 0; z < kCells; ++z) {
        for (std::int32_t x = 0; x < kCells; ++x) {
            // Integer division cuts the terrain into three bands along x: columns 0 to 42 get
            // material 0, 43 to 85 get 1, and 86 to 127 get 2.
            const std::int32_t material = x * 3 / kCells;
            // a is the cell's corner with the lowest x and z, and a + side is the same x one row
            // further. Both triangles use the diagonal from a to a + side + 1.
            const std::int32_t a = z * side + x;
            import->triangles[t++] = ox::WorldImportTriangle{material, {a, a + side, a + side + 1}, nullptr};
            import->triangles[t++] = ox::WorldImportTriangle{material, {a, a + side + 1, a + 1}, nullptr};
        }
    }
    return import;
}

// The import is made once and shared by both benchmarks for the rest of the run, so a build must
// leave it fit for the next. Null when the engine did not start.
ox::WorldImport* Terrain()
{
    static ox::WorldImport* terrain = StartEngine() ? MakeTerrain() : nullptr;
    return terrain;
}

int StopAtRoot(ox::BuildSector*, ox::PartitionDepth*, void*)
{
    return 1;
}

void Build(benchmark::State& state, bool oneSector)
{
    ox::WorldImport* terrain = Terrain();
    if (!terrain) {
        state.SkipWithError("the engine did not start");
        return;
    }
    ox::WorldImportParameters parameters;
    ox::WorldImportParametersInit(&parameters);
    if (oneSector) {
        parameters.enforceLimits = 0;
        parameters.computeNormals = 0;
        parameters.runConditioningHook = 0;
        parameters.repairTJunctions = 0;
        // The callbacks are set apart from the parameters, so they outlast this function's locals
        // until they are set again.
        ox::WorldImportSetPartitionCallbacks(nullptr, &StopAtRoot);
    }
    for (auto _ : state) {
        ox::World* world = ox::WorldImportCreateWorld(terrain, &parameters);
        if (!world) {
            state.SkipWithError("the build failed");
            // Leaves the loop but not the function, so the callbacks are still cleared below.
            break;
        }
        benchmark::DoNotOptimize(world);
        // Destroying the world is part of the timed work in both variants, so it counts in each
        // result.
        ox::WorldDestroy(world);
    }
    // Without this, a default build that runs after the one-sector variant would still stop at the
    // root.
    ox::WorldImportSetPartitionCallbacks(nullptr, nullptr);
    // Items are source triangles, so the rate reads as triangles per second for both variants.
    state.SetItemsProcessed(state.iterations() * terrain->triangleCount);
}

void BM_BuildTerrainWorld(benchmark::State& state)
{
    Build(state, false);
}

void BM_CopyTerrainIntoOneSector(benchmark::State& state)
{
    Build(state, true);
}

BENCHMARK(BM_BuildTerrainWorld)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyTerrainIntoOneSector)->Unit(benchmark::kMillisecond);

}  // namespace
