// Reading a model of 50,000 triangles (one atomic group, its geometry with texture coordinates,
// normals and strip meshes) from a memory stream, against copying the same bytes.

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "engine/core/chunk.h"
#include "engine/core/frame.h"
#include "engine/core/memory.h"
#include "engine/world/atomic.h"
#include "engine/world/atomic_group.h"
#include "engine/world/geometry.h"
#include "engine/world/world_ids.h"
#include "world_bench_models.h"

namespace {

// Serialises a grid model into a byte vector once, then times parsing those bytes back into an
// atomic group against a bare memcpy of them. The grid has 250 x 100 cells of two triangles,
// 50,000 in all. Model keeps the bytes for the whole run, and they are empty if the engine did not
// start or the write failed.
constexpr std::int32_t kColumns = 250;
constexpr std::int32_t kRows = 100;

std::vector<std::uint8_t> WriteModel()
{
    std::vector<std::uint8_t> bytes;
    ox::Geometry* grid =
        bench::MakeGridGeometry(kColumns, kRows, ox::kGeometryStrips | ox::kGeometryTextured | ox::kGeometryNormals);
    if (!grid) {
        return bytes;
    }
    ox::AtomicGroup* group = ox::AtomicGroupCreate();
    ox::Frame* frame = ox::FrameCreate();
    ox::AtomicGroupSetFrame(group, frame);
    ox::Atomic* atomic = ox::AtomicCreate();
    ox::AtomicSetGeometry(atomic, grid, 0);
    // Gives up this function's own hold on the grid; the write below relies on the atomic still
    // having it.
    ox::GeometryDestroy(grid);
    ox::AtomicSetFrame(atomic, frame);
    ox::AtomicGroupAddAtomic(group, atomic);
    // Starts with no buffer, so the stream allocates as it writes. Closing it with this structure
    // hands back the buffer and its length.
    ox::StreamMemory memory{nullptr, 0};
    ox::Stream* stream = ox::StreamOpen(ox::kStreamTypeMemory, ox::kStreamAccessWrite, &memory);
    const bool written = ox::AtomicGroupStreamWrite(group, stream) != nullptr;
    ox::StreamClose(stream, &memory);
    if (written) {
        // The bytes are copied out before the stream's buffer is freed below.
        bytes.assign(memory.buffer, memory.buffer + memory.length);
    }
    ox::MemoryFree(memory.buffer);
    ox::AtomicGroupDestroy(group);
    return bytes;
}

const std::vector<std::uint8_t>& Model()
{
    static const std::vector<std::uint8_t> model =
        bench::StartWorldEngine() ? WriteModel() : std::vector<std::uint8_t>();
    return model;
}

void BM_ReadModelFromMemoryStream(benchmark::State& state)
{
    const std::vector<std::uint8_t>& model = Model();
    if (model.empty()) {
        state.SkipWithError("no model");
        return;
    }
    for (auto _ : state) {
        ox::StreamMemory memory{const_cast<std::uint8_t*>(model.data()), static_cast<std::uint32_t>(model.size())};
        ox::Stream* stream = ox::StreamOpen(ox::kStreamTypeMemory, ox::kStreamAccessRead, &memory);
        // The read expects the stream to stand just past the group's chunk header, which is where
        // a successful find leaves it.
        ox::AtomicGroup* group = ox::StreamFindChunk(stream, ox::kChunkAtomicGroup, nullptr, nullptr)
                                     ? ox::AtomicGroupStreamRead(stream)
                                     : nullptr;
        // Closed before the result is checked, so a failed read leaves no stream open.
        ox::StreamClose(stream, nullptr);
        if (!group) {
            state.SkipWithError("the model did not read");
            return;
        }
        // Destroying the group is part of the timed pass, and keeps models from piling up over the
        // iterations.
        ox::AtomicGroupDestroy(group);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(model.size()));
}

void BM_CopyModelBytes(benchmark::State& state)
{
    const std::vector<std::uint8_t>& model = Model();
    std::vector<std::uint8_t> copy(model.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), model.data(), model.size());
        benchmark::DoNotOptimize(copy.data());
        // Makes the compiler assume the copy is read, so it cannot drop the memcpy.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(model.size()));
}

}  // namespace

BENCHMARK(BM_ReadModelFromMemoryStream)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CopyModelBytes)->Unit(benchmark::kMicrosecond);
