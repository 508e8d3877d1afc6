#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/free_list.h"

namespace {

// About the size of a frame with its two matrices and a little plug-in data.
constexpr std::uint32_t kFrameSize = 208;
constexpr std::uint32_t kFramesPerBlock = 50;

// Allocates a burst of frames and releases them in allocation order, as a model load and unload do.
// The second argument keeps that many frames alive throughout, as a loaded level does; without it the
// burst empties the block, which is then freed.
void BM_FreeListFrames(benchmark::State& state)
{
    ox::EngineInit(nullptr, 0, 0);
    ox::FreeList* frames = ox::FreeListCreate(kFrameSize, kFramesPerBlock, 16, 0x4000E);
    std::vector<void*> kept(static_cast<std::size_t>(state.range(1)));
    for (void*& entry : kept) {
        entry = ox::FreeListAlloc(frames, 0x3000E);
    }
    std::vector<void*> entries(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        for (void*& entry : entries) {
            entry = ox::FreeListAlloc(frames, 0x3000E);
        }
        benchmark::DoNotOptimize(entries.data());
        for (void* entry : entries) {
            ox::FreeListFree(frames, entry);
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    ox::FreeListDestroy(frames);
    ox::EngineTerm();
}

void BM_MallocFrames(benchmark::State& state)
{
    std::vector<void*> entries(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        for (void*& entry : entries) {
            entry = std::malloc(kFrameSize);
        }
        benchmark::DoNotOptimize(entries.data());
        for (void* entry : entries) {
            std::free(entry);
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_FreeListFrames)->Args({1, 0})->Args({50, 0})->Args({200, 0})->Args({2000, 0})->Args({1, 1})->Args({50, 1});
BENCHMARK(BM_MallocFrames)->Arg(1)->Arg(50)->Arg(200)->Arg(2000);

}  // namespace
