// Feeds arbitrary bytes, as a memory stream, to every chunk reader of the core: the chunk search,
// the string reader (into a buffer and into an allocation), chunk groups, the matrix chunk and an
// extension chunk with one registered plug-in.

#include <cstddef>
#include <cstdint>

#include "engine/core/chunk.h"
#include "engine/core/chunk_group.h"
#include "engine/core/engine.h"
#include "engine/core/engine_modules.h"
#include "engine/core/error.h"
#include "engine/core/matrix.h"
#include "engine/core/matrix_module.h"
#include "engine/core/matrix_stream.h"
#include "engine/core/plugin_registry_stream.h"
#include "engine/core/stream_typed.h"
#include "engine/core/string_chunk.h"
#include "engine/core/vector.h"
#include "engine/d3d9/d3d9_device.h"

namespace {

// An object of the kind: its own word, then room for the plug-in's area wherever the registry put it.
struct Thing {
    std::uint32_t own;
    std::uint8_t areas[60];
};

ox::PluginRegistry thingRegistry = ox::PluginRegistryMake(sizeof(std::uint32_t));

ox::Stream* ReadPlugin(ox::Stream* stream, std::int32_t, void* object, std::int32_t offset, std::int32_t)
{
    auto* area = reinterpret_cast<std::uint8_t*>(object) + offset;
    if (!ox::StreamReadInt32(stream, area, 4)) {
        return nullptr;
    }
    return ox::StreamReadString(reinterpret_cast<char*>(area + 4), 16, stream) ? stream : nullptr;
}

void RegisterModule(ox::CorePluginId id, std::int32_t size, ox::PluginObjectConstructor open,
                    ox::PluginObjectDestructor close)
{
    if (ox::EngineGetPluginOffset(id) < 0) {
        ox::EngineRegisterPlugin(size, id, open, close);
    }
}

bool StartEngine()
{
    ox::EngineSetDriver(ox::D3D9GetEngineDriver());
    if (!ox::EngineInit(nullptr, 0, 0)) {
        return false;
    }
    RegisterModule(ox::kPluginIdVectors, sizeof(ox::VectorModule), ox::VectorModuleOpen, ox::VectorModuleClose);
    RegisterModule(ox::kPluginIdMatrices, sizeof(ox::MatrixModule), ox::MatrixModuleOpen, ox::MatrixModuleClose);
    RegisterModule(ox::kPluginIdStreams, sizeof(ox::StreamModule), ox::StreamModuleOpen, ox::StreamModuleClose);
    RegisterModule(ox::kPluginIdChunkGroups, sizeof(ox::ChunkGroupModule), ox::ChunkGroupModuleOpen,
                   ox::ChunkGroupModuleClose);
    ox::PluginRegistryAddPlugin(&thingRegistry, 20, 0x120, nullptr, nullptr, nullptr);
    ox::PluginRegistryAddPluginStream(&thingRegistry, 0x120, ReadPlugin, nullptr, nullptr);
    ox::EngineOpenParams params{reinterpret_cast<void*>(0x1)};
    return ox::EngineOpen(&params) && ox::EngineStart();
}

ox::Stream* OpenReader(const std::uint8_t* data, std::size_t size)
{
    ox::StreamMemory memory{const_cast<std::uint8_t*>(data), static_cast<std::uint32_t>(size)};
    return ox::StreamOpen(ox::kStreamTypeMemory, ox::kStreamAccessRead, &memory);
}

template <typename Reader>
void WithStream(const std::uint8_t* data, std::size_t size, Reader reader)
{
    ox::Stream* stream = OpenReader(data, size);
    if (stream) {
        reader(stream);
        ox::StreamClose(stream, nullptr);
    }
    ox::EngineError error;
    ox::ErrorGet(&error);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool started = StartEngine();
    if (!started) {
        return 0;
    }
    WithStream(data, size, [](ox::Stream* stream) {
        while (ox::StreamFindChunk(stream, ox::kChunkExtension, nullptr, nullptr)) {
        }
    });
    WithStream(data, size, [](ox::Stream* stream) {
        char buffer[24];
        while (ox::StreamReadString(buffer, sizeof buffer, stream)) {
        }
    });
    WithStream(data, size, [](ox::Stream* stream) {
        while (char* text = ox::StreamReadString(nullptr, 0, stream)) {
            ox::StringFree(text);
        }
    });
    WithStream(data, size, [](ox::Stream* stream) {
        if (ox::StreamFindChunk(stream, ox::kChunkGroupStart, nullptr, nullptr)) {
            ox::ChunkGroupDestroy(ox::ChunkGroupStreamRead(stream));
        }
    });
    WithStream(data, size, [](ox::Stream* stream) {
        ox::Matrix matrix{};
        ox::MatrixStreamRead(stream, &matrix);
    });
    WithStream(data, size, [](ox::Stream* stream) {
        Thing thing{};
        while (ox::PluginRegistryReadDataChunks(&thingRegistry, stream, &thing)) {
        }
    });
    WithStream(data, size, [](ox::Stream* stream) { ox::PluginRegistrySkipDataChunks(&thingRegistry, stream); });
    return 0;
}
