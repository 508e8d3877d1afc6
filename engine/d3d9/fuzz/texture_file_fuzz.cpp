// Feeds arbitrary bytes to the ".dds" reader and, as the body of a texture-dictionary chunk, to the
// dictionary reader with the driver's native textures; a dictionary that reads is written back and
// must read again with the same number of textures.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine/core/chunk.h"
#include "engine/core/fuzz/fuzz_engine.h"
#include "engine/core/memory.h"
#include "engine/core/stream.h"
#include "engine/core/texture_dictionary_stream.h"
#include "engine/d3d9/d3d9_dds_reader.h"
#include "engine/d3d9/fuzz/texture_fuzz_engine.h"

namespace {

std::uint32_t CountTextures(const ox::TextureDictionary* dictionary)
{
    std::uint32_t count = 0;
    // The list is circular with the dictionary's own link as its head, so the walk ends on coming
    // back to it, and an empty dictionary, whose head points to itself, counts 0.
    for (const ox::ListLink* link = dictionary->textures.next; link != &dictionary->textures; link = link->next) {
        ++count;
    }
    return count;
}

void CheckRoundTrip(ox::TextureDictionary* dictionary)
{
    ox::Stream* writer = ox::StreamOpen(ox::kStreamTypeMemory, ox::kStreamAccessWrite, nullptr);
    if (writer == nullptr) {
        return;
    }
    const bool written = ox::TextureDictionaryStreamWrite(dictionary, writer) != nullptr;
    ox::StreamMemory memory{nullptr, 0};
    ox::StreamClose(writer, &memory);
    // Checked only after the close, which ends the stream and hands over its buffer. A dictionary
    // that could be read but not written aborts, which the fuzzer reports as a crash.
    if (!written) {
        std::abort();
    }
    const auto readAgain = [&](ox::Stream* stream) {
        ox::TextureDictionary* again = ox::TextureDictionaryStreamRead(stream);
        if (again == nullptr || CountTextures(again) != CountTextures(dictionary)) {
            std::abort();
        }
        ox::TextureDictionaryDestroy(again);
    };
    // The reader takes a chunk's body, as it does for the fuzz input, so the header the writer put
    // in front is stepped over. The buffer is freed here once the second read is done.
    fuzz::WithStream(memory.buffer + ox::kChunkHeaderSize, memory.length - ox::kChunkHeaderSize, readAgain);
    ox::MemoryFree(memory.buffer);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The static starts the engine once per process, on the first input; if that fails, every
    // input returns at once.
    static const bool started = fuzz::StartTextureEngine();
    if (!started) {
        return 0;
    }
    fuzz::WithStream(data, size, [](ox::Stream* stream) {
        if (ox::Raster* raster = ox::D3D9DDSReadStream(stream)) {
            ox::RasterDestroy(raster);
        }
    });
    fuzz::WithStream(data, size, [](ox::Stream* stream) {
        if (ox::TextureDictionary* dictionary = ox::TextureDictionaryStreamRead(stream)) {
            CheckRoundTrip(dictionary);
            ox::TextureDictionaryDestroy(dictionary);
        }
    });
    return 0;
}
