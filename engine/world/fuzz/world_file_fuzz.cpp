// Feeds arbitrary bytes, as a memory stream, to the world reader as a level load calls it (find the
// world chunk, read the world); a world that reads is measured, drawn through its sector pipelines,
// written back and destroyed.

#include <cstddef>
#include <cstdint>

#include "engine/core/fuzz/fuzz_engine.h"
#include "engine/world/fuzz/world_fuzz_draw.h"
#include "engine/world/fuzz/world_fuzz_readers.h"
#include "engine/world/world_plugin.h"

namespace {

void ReadWorld(ox::Stream* stream)
{
    ox::World* world = fuzz::ReadWorldChunk(stream);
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
    static const bool started = fuzz::StartEngine(ox::WorldPluginAttach);
    if (!started) {
        return 0;
    }
    fuzz::WithStream(data, size, ReadWorld);
    return 0;
}
