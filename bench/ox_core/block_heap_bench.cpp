// A thousand small allocations from the block heap emptied by one reset, as a pipeline run takes
// its cluster data, against malloc and free of the same sizes.

#include <benchmark/benchmark.h>

#include <array>
#include <cstdlib>

#include "engine/core/block_heap.h"
#include "engine/core/engine.h"

namespace {

constexpr int kAllocations = 1000;
constexpr std::size_t kHeapSize = 4096;

// Small sizes of cluster data: from one index to a few vertices.
std::size_t SizeOf(int i)
{
    return 8 + static_cast<std::size_t>(i % 15) * 8;
}

void BM_BlockHeapAllocationsThenReset(benchmark::State& state)
{
    ox::EngineInit(nullptr, 0, 0);
    ox::BlockHeap* heap = ox::BlockHeapCreate(kHeapSize);
    std::array<void*, kAllocations> blocks{};
    for (auto _ : state) {
        for (int i = 0; i < kAllocations; ++i) {
            blocks[static_cast<std::size_t>(i)] = ox::BlockHeapAlloc(heap, SizeOf(i));
        }
        benchmark::DoNotOptimize(blocks.data());
        ox::BlockHeapReset(heap);
    }
    state.SetItemsProcessed(state.iterations() * kAllocations);
    ox::BlockHeapDestroy(heap);
    ox::EngineTerm();
}

void BM_MallocThenFreeOfTheSameSizes(benchmark::State& state)
{
    std::array<void*, kAllocations> blocks{};
    for (auto _ : state) {
        for (int i = 0; i < kAllocations; ++i) {
            blocks[static_cast<std::size_t>(i)] = std::malloc(SizeOf(i));
        }
        benchmark::DoNotOptimize(blocks.data());
        for (void* block : blocks) {
            std::free(block);
        }
    }
    state.SetItemsProcessed(state.iterations() * kAllocations);
}

BENCHMARK(BM_BlockHeapAllocationsThenReset);
BENCHMARK(BM_MallocThenFreeOfTheSameSizes);

}  // namespace
