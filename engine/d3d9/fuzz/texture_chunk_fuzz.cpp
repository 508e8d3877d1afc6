// Feeds arbitrary bytes as the chunks of a model file to the texture chunk reader (type 6). A
// texture-dictionary chunk (type 22) on the way is read with the driver's native textures and made
// the current dictionary, where texture chunks find their textures; the others are loaded from the
// image files made at start (true colour, palettised, 4-bit, a mask and the level files of mipmapped
// reads) on a device that wants powers of two and takes palettised textures, with a gamma other
// than 1. A texture chunk that reads is written back and must read again.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/core/chunk.h"
#include "engine/core/fuzz/fuzz_engine.h"
#include "engine/core/image.h"
#include "engine/core/image_formats.h"
#include "engine/core/image_gamma.h"
#include "engine/core/memory.h"
#include "engine/core/stream.h"
#include "engine/core/string_functions.h"
#include "engine/core/texture.h"
#include "engine/core/texture_dictionary_stream.h"
#include "engine/core/texture_stream.h"
#include "engine/d3d9/fuzz/texture_fuzz_engine.h"
#include "engine/toolkits/bmp_image_file.h"
#include "engine/toolkits/image_file_readers.h"
#include "engine/toolkits/tests/served_temp_folder.h"
#include "platform/d3d9/null/null_display.h"

namespace {

// A model file holds a handful of texture chunks; the bound keeps every input quick.
constexpr int kMaxChunks = 64;

ox::testing::ServedTempFolder& Folder()
{
    static ox::testing::ServedTempFolder folder;
    return folder;
}

// An image of the size and depth with pixels and palette made from the seed; some alpha below 255
// where asked.
bool WriteImage(const char* name, std::int32_t width, std::int32_t height, std::int32_t depth, std::uint8_t seed,
                bool translucent)
{
    ox::Image* image = ox::ImageCreate(width, height, depth);
    if (image == nullptr || ox::ImageAllocatePixels(image) == nullptr) {
        return false;
    }
    const std::int32_t entries = ox::ImagePaletteEntries(depth);
    for (std::int32_t i = 0; i < entries; ++i) {
        const auto value = static_cast<std::uint8_t>(seed + i * 37);
        image->palette[i] = ox::ColorRGBA{value, static_cast<std::uint8_t>(value ^ 0x5A), static_cast<std::uint8_t>(i),
                                          static_cast<std::uint8_t>(translucent && i % 3 == 0 ? i : 255)};
    }
    const std::int32_t rowBytes = depth == 32 ? width * 4 : width;
    for (std::int32_t y = 0; y < height; ++y) {
        std::uint8_t* row = ox::ImageRow(image, y);
        for (std::int32_t x = 0; x < rowBytes; ++x) {
            row[x] = static_cast<std::uint8_t>(seed + x * 13 + y * 71);
            if (depth == 32 && x % 4 == 3 && !translucent) {
                row[x] = 255;
            } else if (depth != 32) {
                row[x] = static_cast<std::uint8_t>(row[x] % entries);
            }
        }
    }
    const bool written = ox::ImageWriteBMP(image, (std::string(name) + ".bmp").c_str()) != nullptr;
    ox::ImageDestroy(image);
    return written;
}

bool MakeImageFiles()
{
    struct File {
        const char* name;
        std::int32_t width, height, depth;
        bool translucent;
    };
    static constexpr File kFiles[] = {
        {"rock", 12, 6, 32, false},  {"rockm1", 6, 3, 32, false},   {"rockm2", 2, 1, 32, false},
        {"rockm3", 1, 1, 32, false}, {"glass", 8, 8, 32, true},     {"tiles", 8, 8, 8, true},
        {"tilesm1", 4, 4, 8, false}, {"tilesm2", 2, 2, 8, false},   {"tilesm3", 1, 1, 8, false},
        {"sixteen", 5, 3, 4, false}, {"rockmask", 12, 6, 8, false}, {"glassmask", 8, 8, 32, false},
    };
    std::uint8_t seed = 1;
    for (const File& file : kFiles) {
        if (!WriteImage(file.name, file.width, file.height, file.depth, seed, file.translucent)) {
            return false;
        }
        seed = static_cast<std::uint8_t>(seed + 29);
    }
    return true;
}

bool Start()
{
    d3d9::NullAdapter& adapter = d3d9::MutableNullDisplay().adapters.at(0);
    adapter.textureFormats.push_back(D3DFMT_P8);
    adapter.caps.TextureCaps |= D3DPTEXTURECAPS_POW2;
    adapter.caps.TextureCaps &= ~D3DPTEXTURECAPS_NONPOW2CONDITIONAL;
    if (!fuzz::StartTextureEngine() || !Folder().Open("texture_chunk_fuzz", "fuzz", 8) ||
        !ox::ImageRegisterFileReaders()) {
        return false;
    }
    ox::ImageSetPath("");
    ox::ImageSetGamma(1.8F);
    return MakeImageFiles();
}

void CheckRoundTrip(const ox::Texture* texture)
{
    ox::Stream* writer = ox::StreamOpen(ox::kStreamTypeMemory, ox::kStreamAccessWrite, nullptr);
    if (writer == nullptr) {
        return;
    }
    const bool written = ox::TextureStreamWrite(texture, writer) != nullptr;
    ox::StreamMemory memory{nullptr, 0};
    ox::StreamClose(writer, &memory);
    if (!written) {
        std::abort();
    }
    // The texture sits in the current dictionary, so the chunk finds it (or one of the same name).
    fuzz::WithStream(memory.buffer + ox::kChunkHeaderSize, memory.length - ox::kChunkHeaderSize,
                     [&](ox::Stream* stream) {
                         ox::Texture* again = ox::TextureStreamRead(stream);
                         if (again == nullptr || ox::StringCompareNoCase(again->name, texture->name) != 0) {
                             std::abort();
                         }
                         ox::TextureDestroy(again);
                     });
    ox::MemoryFree(memory.buffer);
}

void ReadChunks(ox::Stream* stream, ox::TextureDictionary** read)
{
    for (int chunk = 0; chunk < kMaxChunks; ++chunk) {
        std::uint32_t type = 0;
        std::uint32_t size = 0;
        if (!ox::StreamReadChunkHeaderInfo(stream, &type, &size, nullptr, nullptr)) {
            return;
        }
        if (type == ox::kChunkTextureDictionary) {
            if (ox::TextureDictionary* dictionary = ox::TextureDictionaryStreamRead(stream)) {
                if (*read != nullptr) {
                    ox::TextureDictionaryDestroy(*read);
                }
                *read = dictionary;
                ox::TextureDictionarySetCurrent(dictionary);
            }
        } else if (type == ox::kChunkTexture) {
            if (ox::Texture* texture = ox::TextureStreamRead(stream)) {
                CheckRoundTrip(texture);
                ox::TextureDestroy(texture);
            }
        } else if (ox::StreamSkip(stream, size) == nullptr) {
            return;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool started = Start();
    static ox::TextureDictionary* const defaultDictionary = ox::TextureDictionaryGetCurrent();
    if (!started) {
        return 0;
    }
    ox::TextureDictionary* read = nullptr;
    fuzz::WithStream(data, size, [&](ox::Stream* stream) { ReadChunks(stream, &read); });
    if (read != nullptr) {
        ox::TextureDictionaryDestroy(read);
    }
    ox::TextureDictionarySetCurrent(defaultDictionary);
    return 0;
}
