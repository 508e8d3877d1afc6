// Feeds arbitrary bytes, as a memory stream, to the world reader with the game's engine plug-in
// registered, as a level load reads a ".bsp" entry (find the world chunk, read the world); a world
// that reads has its sector meshes measured, its sectors drawn, is written back and destroyed.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine/core/chunk.h"
#include "engine/core/fuzz/fuzz_engine.h"
#include "engine/world/atomic.h"
#include "engine/world/fuzz/world_fuzz_draw.h"
#include "engine/world/world_ids.h"
#include "engine/world/world_plugin.h"
#include "world/level_world_plugin.h"

namespace {

void RegisterPlugins()
{
    if (!ox::WorldPluginAttach() || !gd::RegisterLevelWorldPlugin()) {
        std::abort();
    }
}

ox::WorldSector* MeasureMeshes(ox::WorldSector* sector, void*)
{
    if (const gd::SSectorLod* record = gd::GetSectorLod(sector)) {
        for (ox::Atomic* mesh : record->meshes) {
            ox::AtomicGetWorldBoundingSphere(mesh);
        }
    }
    return sector;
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
    ox::WorldForAllSectors(world, &MeasureMeshes, nullptr);
    fuzz::DrawWriteAndDestroy(world);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool started = fuzz::StartEngine(RegisterPlugins);
    if (!started) {
        return 0;
    }
    fuzz::WithStream(data, size, ReadWorld);
    return 0;
}
