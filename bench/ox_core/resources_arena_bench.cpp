// Allocation in a full resources arena, each allocation evicting the least recently put entry, as a
// level whose cache outgrows the arena does every frame; against malloc of the same size with free
// of the oldest block.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "engine/core/resources.h"
#include "started_engine.h"

namespace {

constexpr std::int32_t kArenaSize = 64 * 1024;
constexpr std::size_t kEntrySize = 256;

void BM_FullArenaAllocationEvicting(benchmark::State& state)
{
    if (!bench::StartEngine(kArenaSize)) {
        state.SkipWithError("the engine did not start");
        return;
    }
    // One owner reference per entry the arena can hold, and one more: the arena is full from the
    // start and each allocation evicts the entry put longest ago.
    std::vector<ox::ResourceEntry*> references(kArenaSize / kEntrySize + 1);
    std::size_t next = 0;
    for (ox::ResourceEntry*& reference : references) {
        ox::ResourcesAllocateEntry(nullptr, &reference, kEntrySize, nullptr);
    }
    for (auto _ : state) {
        ox::ResourceEntry** reference = &references[next];
        next = next + 1 == references.size() ? 0 : next + 1;
        benchmark::DoNotOptimize(ox::ResourcesAllocateEntry(nullptr, reference, kEntrySize, nullptr));
    }
    state.SetItemsProcessed(state.iterations());
    bench::StopEngine();
}

void BM_MallocFreeOfTheOldest(benchmark::State& state)
{
    std::vector<void*> blocks(kArenaSize / kEntrySize);
    for (void*& block : blocks) {
        block = std::malloc(kEntrySize);
    }
    std::size_t oldest = 0;
    for (auto _ : state) {
        std::free(blocks[oldest]);
        blocks[oldest] = std::malloc(kEntrySize);
        benchmark::DoNotOptimize(blocks[oldest]);
        oldest = oldest + 1 == blocks.size() ? 0 : oldest + 1;
    }
    state.SetItemsProcessed(state.iterations());
    for (void* block : blocks) {
        std::free(block);
    }
}

BENCHMARK(BM_FullArenaAllocationEvicting);
BENCHMARK(BM_MallocFreeOfTheOldest);

}  // namespace
