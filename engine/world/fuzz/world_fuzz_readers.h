#pragma once
// The readers the world fuzz targets share: a world chunk as a level load reads it, a material chunk,
// and an object's plug-in extension chunks; whatever the last two read is written back.

#include "engine/core/chunk.h"
#include "engine/core/plugin_registry_stream.h"
#include "engine/world/fuzz/world_fuzz_write_back.h"
#include "engine/world/material.h"
#include "engine/world/world.h"
#include "engine/world/world_ids.h"

namespace fuzz {

// Finds the world chunk and reads the world after it; null when either fails.
inline ox::World* ReadWorldChunk(ox::Stream* stream)
{
    if (!ox::StreamFindChunk(stream, ox::kChunkWorld, nullptr, nullptr)) {
        return nullptr;
    }
    return ox::WorldStreamRead(stream);
}

// Finds the material chunk and reads the material; a material that reads is cloned, written back
// and destroyed.
inline void ReadMaterial(ox::Stream* stream)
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

// Reads the registry's extension chunks into the object and, when they read, writes them back.
inline void ReadExtension(const ox::PluginRegistry* registry, ox::Stream* stream, void* object)
{
    if (ox::PluginRegistryReadDataChunks(registry, stream, object)) {
        WriteBack([registry, object](ox::Stream* out) { ox::PluginRegistryWriteDataChunks(registry, out, object); });
    }
}

}  // namespace fuzz
