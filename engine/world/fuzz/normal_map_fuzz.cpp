// Feeds arbitrary bytes, as a memory stream, to the material reader with the normal-map plug-in
// attached, and as a world's extension chunk to a new world, so that the plug-in's material and
// world extension chunks are read; whatever is read is copied, written back and destroyed again.

#include <cstddef>
#include <cstdint>

#include "engine/core/fuzz/fuzz_engine.h"
#include "engine/world/fuzz/world_fuzz_readers.h"
#include "engine/world/normal_map.h"
#include "engine/world/world.h"
#include "engine/world/world_plugin.h"
#include "engine/world/world_registries.h"

namespace {

void RegisterPlugins()
{
    ox::WorldPluginAttach();
    ox::NormalMapPluginAttach();
}

void ReadWorldExtension(ox::Stream* stream)
{
    const ox::BoundingBox box{{1.0f, 1.0f, 1.0f}, {-1.0f, -1.0f, -1.0f}};
    ox::World* world = ox::WorldCreate(&box);
    if (!world) {
        return;
    }
    fuzz::ReadExtension(ox::WorldRegistry(), stream, world);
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
    fuzz::WithStream(data, size, ReadWorldExtension);
    return 0;
}
