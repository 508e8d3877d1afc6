// Feeds arbitrary bytes, as a memory stream, to the material reader with the normal-map plug-in
// attached, and as a world's extension chunk to a new world, so that the plug-in's material and
// world extension chunks are read; whatever is read is copied, written back and destroyed again.

#include <cstddef>
#include <cstdint>

#include "engine/core/chunk.h"
#include "engine/core/fuzz/fuzz_engine.h"
#include "engine/core/memory.h"
#include "engine/core/plugin_registry_stream.h"
#include "engine/world/material.h"
#include "engine/world/normal_map.h"
#include "engine/world/world.h"
#include "engine/world/world_ids.h"
#include "engine/world/world_plugin.h"
#include "engine/world/world_registries.h"

namespace {

void RegisterPlugins()
{
    ox::WorldPluginAttach();
    ox::NormalMapPluginAttach();
}

template <typename Writer> void WriteBack(Writer writer)
{
    ox::StreamMemory memory{nullptr, 0};
    if (ox::Stream* stream = ox::StreamOpen(ox::kStreamTypeMemory, ox::kStreamAccessWrite, &memory)) {
        writer(stream);
        ox::StreamClose(stream, &memory);
        ox::MemoryFree(memory.buffer);
    }
}

void ReadMaterial(ox::Stream* stream)
{
    if (!ox::StreamFindChunk(stream, ox::kChunkMaterial, nullptr, nullptr)) {
        return;
    }
    ox::Material* material = ox::MaterialStreamRead(stream);
    if (!material) {
        return;
    }
    if (ox::Material* copy = ox::MaterialClone(material)) {
        ox::MaterialDestroy(copy);
    }
    WriteBack([material](ox::Stream* out) { ox::MaterialStreamWrite(material, out); });
    ox::MaterialDestroy(material);
}

void ReadWorldExtension(ox::Stream* stream)
{
    const ox::BoundingBox box{{1.0f, 1.0f, 1.0f}, {-1.0f, -1.0f, -1.0f}};
    ox::World* world = ox::WorldCreate(&box);
    if (!world) {
        return;
    }
    if (ox::PluginRegistryReadDataChunks(ox::WorldRegistry(), stream, world)) {
        WriteBack([world](ox::Stream* out) { ox::PluginRegistryWriteDataChunks(ox::WorldRegistry(), out, world); });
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
    fuzz::WithStream(data, size, ReadMaterial);
    fuzz::WithStream(data, size, ReadWorldExtension);
    return 0;
}
