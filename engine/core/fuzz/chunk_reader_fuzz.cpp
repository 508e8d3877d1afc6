// Feeds arbitrary bytes, as a memory stream, to every chunk reader of the core: the chunk search,
// the string reader (into a buffer and into an allocation), chunk groups, the matrix chunk and an
// extension chunk with one registered plug-in.

#include <cstddef>
#include <cstdint>

#include "engine/core/chunk.h"
#include "engine/core/chunk_group.h"
#include "engine/core/error.h"
#include "engine/core/fuzz/fuzz_engine.h"
#include "engine/core/matrix.h"
#include "engine/core/matrix_stream.h"
#include "engine/core/plugin_registry_stream.h"
#include "engine/core/stream_typed.h"
#include "engine/core/string_chunk.h"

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

void RegisterThingPlugin()
{
    ox::PluginRegistryAddPlugin(&thingRegistry, 20, 0x120, nullptr, nullptr, nullptr);
    ox::PluginRegistryAddPluginStream(&thingRegistry, 0x120, ReadPlugin, nullptr, nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool started = fuzz::StartEngine(RegisterThingPlugin);
    if (!started) {
        return 0;
    }
    fuzz::WithStream(data, size, [](ox::Stream* stream) {
        while (ox::StreamFindChunk(stream, ox::kChunkExtension, nullptr, nullptr)) {
        }
    });
    fuzz::WithStream(data, size, [](ox::Stream* stream) {
        char buffer[24];
        while (ox::StreamReadString(buffer, sizeof buffer, stream)) {
        }
    });
    fuzz::WithStream(data, size, [](ox::Stream* stream) {
        while (char* text = ox::StreamReadString(nullptr, 0, stream)) {
            ox::StringFree(text);
        }
    });
    fuzz::WithStream(data, size, [](ox::Stream* stream) {
        if (ox::StreamFindChunk(stream, ox::kChunkGroupStart, nullptr, nullptr)) {
            ox::ChunkGroupDestroy(ox::ChunkGroupStreamRead(stream));
        }
    });
    fuzz::WithStream(data, size, [](ox::Stream* stream) {
        ox::Matrix matrix{};
        ox::MatrixStreamRead(stream, &matrix);
    });
    fuzz::WithStream(data, size, [](ox::Stream* stream) {
        Thing thing{};
        while (ox::PluginRegistryReadDataChunks(&thingRegistry, stream, &thing)) {
        }
    });
    fuzz::WithStream(data, size, [](ox::Stream* stream) { ox::PluginRegistrySkipDataChunks(&thingRegistry, stream); });
    return 0;
}
