// Feeds arbitrary bytes, as a memory stream, to the material reader with the material-effects
// plug-in attached, and as extension chunks to a new atomic and to a world's sector, so that the
// plug-in's material chunk and its atomic and sector flags are read; whatever is read is copied,
// written back and destroyed again.

#include <cstddef>
#include <cstdint>

#include "engine/core/fuzz/fuzz_engine.h"
#include "engine/world/atomic.h"
#include "engine/world/fuzz/world_fuzz_readers.h"
#include "engine/world/material_effects.h"
#include "engine/world/world.h"
#include "engine/world/world_plugin.h"
#include "engine/world/world_registries.h"

namespace {

void RegisterPlugins()
{
    ox::WorldPluginAttach();
    ox::MaterialEffectsPluginAttach();
}

void ReadAtomicExtension(ox::Stream* stream)
{
    ox::Atomic* atomic = ox::AtomicCreate();
    if (!atomic) {
        return;
    }
    fuzz::ReadExtension(ox::AtomicRegistry(), stream, atomic);
    ox::AtomicDestroy(atomic);
}

ox::WorldSector* First(ox::WorldSector* sector, void* data)
{
    *static_cast<ox::WorldSector**>(data) = sector;
    return nullptr;
}

void ReadSectorExtension(ox::Stream* stream)
{
    const ox::BoundingBox box{{1.0f, 1.0f, 1.0f}, {-1.0f, -1.0f, -1.0f}};
    ox::World* world = ox::WorldCreate(&box);
    if (!world) {
        return;
    }
    ox::WorldSector* sector = nullptr;
    ox::WorldForAllSectors(world, &First, &sector);
    if (sector) {
        fuzz::ReadExtension(ox::WorldSectorRegistry(), stream, sector);
    }
    ox::WorldDestroy(world);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool started = fuzz::StartEngine(RegisterPlugins);
    if (!started) {
        return 0;
    }
    fuzz::WithStream(data, size, fuzz::ReadMaterial);
    fuzz::WithStream(data, size, ReadAtomicExtension);
    fuzz::WithStream(data, size, ReadSectorExtension);
    return 0;
}
