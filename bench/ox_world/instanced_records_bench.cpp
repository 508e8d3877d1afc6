// Drawing 500 atomics (each its own 8 x 8 grid geometry, lit, with normals and texture coordinates)
// through the default atomic pipeline on the null device: with their instanced records cached, and
// with every record rebuilt each frame (the resources arena emptied before it).

#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/resources.h"
#include "engine/d3d9/d3d9_device_state.h"
#include "engine/world/atomic.h"
#include "engine/world/geometry.h"
#include "world_bench_models.h"

namespace {

constexpr int kAtomics = 500;
constexpr std::int32_t kGridSide = 8;

const std::vector<ox::Atomic*>& Atomics()
{
    static const std::vector<ox::Atomic*> atomics = [] {
        std::vector<ox::Atomic*> made;
        if (!bench::StartWorldEngine()) {
            return made;
        }
        for (int i = 0; i < kAtomics; ++i) {
            ox::Geometry* geometry = bench::MakeGridGeometry(
                kGridSide, kGridSide, ox::kGeometryTextured | ox::kGeometryNormals | ox::kGeometryLight);
            ox::Atomic* atomic = geometry ? ox::AtomicCreate() : nullptr;
            if (!atomic) {
                break;
            }
            ox::AtomicSetGeometry(atomic, geometry, 0);
            ox::GeometryDestroy(geometry);
            made.push_back(atomic);
        }
        return made;
    }();
    return atomics;
}

// One frame of every atomic; false when a draw failed.
bool DrawAll(const std::vector<ox::Atomic*>& atomics)
{
    ox::d3d9Device.device->BeginScene();
    bool drawn = true;
    for (ox::Atomic* atomic : atomics) {
        drawn = ox::AtomicRenderDefault(atomic) != nullptr && drawn;
    }
    ox::d3d9Device.device->EndScene();
    return drawn;
}

void DrawFrames(benchmark::State& state, bool rebuild)
{
    const std::vector<ox::Atomic*>& atomics = Atomics();
    if (atomics.size() != kAtomics) {
        state.SkipWithError("the atomics were not made");
        return;
    }
    DrawAll(atomics);
    for (auto _ : state) {
        if (rebuild) {
            ox::ResourcesEmptyArena();
        }
        if (!DrawAll(atomics)) {
            state.SkipWithError("a draw failed");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * kAtomics);
}

void BM_FiveHundredAtomicsCachedRecords(benchmark::State& state)
{
    DrawFrames(state, false);
}

void BM_FiveHundredAtomicsRebuiltRecords(benchmark::State& state)
{
    DrawFrames(state, true);
}

}  // namespace

BENCHMARK(BM_FiveHundredAtomicsCachedRecords)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FiveHundredAtomicsRebuiltRecords)->Unit(benchmark::kMicrosecond);
