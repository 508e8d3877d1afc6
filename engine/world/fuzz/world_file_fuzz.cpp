// Feeds arbitrary bytes, as a memory stream, to the world reader as a level load calls it (find the
// world chunk, read the world); a world that reads is measured, drawn through its sector pipelines,
// written back and destroyed.

#include <cstddef>
#include <cstdint>

#include "engine/core/chunk.h"
#include "engine/core/fuzz/fuzz_engine.h"
#include "engine/world/fuzz/world_fuzz_draw.h"
#include "engine/world/world_ids.h"
#include "engine/world/world_plugin.h"

namespace {

void RegisterWorldPlugins()
{
    ox::WorldPluginAttach();
}

void ReadWorld(ox::Stream* stream)
{
    if (!ox::StreamFindChunk(stream, ox::kChunkWorld, nullptr, nullptr)) {
        return;
    }
    ox::World* world = ox::WorldStreamRead(stream);
    if (!world) {
        return;
    }
    ox::BoundingBox box;
    ox::WorldCalcBoundingBox(world, &box);
    fuzz::DrawWriteAndDestroy(world);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool started = fuzz::StartEngine(RegisterWorldPlugins);
    if (!started) {
        return 0;
    }
    fuzz::WithStream(data, size, ReadWorld);
    return 0;
}
