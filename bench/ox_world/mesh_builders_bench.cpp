// The default strip builder against the triangle-list builder on a grid of 20,000 triangles of one
// material: a build list filled from the geometry's triangles, built and the header freed.

#include <benchmark/benchmark.h>

#include "engine/world/geometry.h"
#include "engine/world/mesh.h"
#include "world_bench_models.h"

namespace {

// Builds meshes from one shared grid, with a flag choosing between strips and a plain triangle
// list. Grid makes the geometry once, ListOf copies its triangles into a fresh build list, and
// Build times that copy, the mesh building and the freeing of the header together.
constexpr std::int32_t kColumns = 100;
constexpr std::int32_t kRows = 100;

const ox::Geometry* Grid()
{
    // Two triangles a cell make 100 x 100 x 2 = 20,000. The pointer stays null if the engine does
    // not start, and Build then skips.
    static const ox::Geometry* grid = bench::StartWorldEngine() ? bench::MakeGridGeometry(kColumns, kRows, 0) : nullptr;
    return grid;
}

ox::MeshBuildList* ListOf(const ox::Geometry* geometry)
{
    ox::MeshBuildList* list = ox::MeshBuildListCreate(geometry->triangleCount);
    for (std::int32_t t = 0; t < geometry->triangleCount; ++t) {
        const ox::GeometryTriangle& triangle = geometry->triangles[t];
        ox::MeshBuildListAddTriangle(list, geometry->materials.materials[triangle.materialIndex], triangle.vertices[0],
                                     triangle.vertices[1], triangle.vertices[2], triangle.materialIndex, 0, 0, 0);
    }
    return list;
}

void Build(benchmark::State& state, std::uint32_t stripFlag)
{
    const ox::Geometry* grid = Grid();
    if (!grid) {
        state.SkipWithError("the engine did not start");
        return;
    }
    for (auto _ : state) {
        // A new list is filled for every build, so both benchmarks carry the same filling cost in
        // their times.
        ox::MeshHeader* header = ox::MeshBuild(ListOf(grid), stripFlag);
        benchmark::DoNotOptimize(header);
        ox::MeshHeaderDestroy(header);
    }
    state.SetItemsProcessed(state.iterations() * grid->triangleCount);
}

void BM_StripBuilder(benchmark::State& state)
{
    Build(state, ox::kMeshHeaderStrips);
}

void BM_TriangleListBuilder(benchmark::State& state)
{
    Build(state, 0);
}

}  // namespace

BENCHMARK(BM_StripBuilder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TriangleListBuilder)->Unit(benchmark::kMillisecond);
