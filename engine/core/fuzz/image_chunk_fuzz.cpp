// Feeds arbitrary bytes, as a memory stream, to the image chunk reader; every image read is written
// back and read again, quantized to 16 colours and matched, and resampled to half its size, so that
// sizes, depths and strides from a file reach every routine that walks an image's pixels.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/core/chunk.h"
#include "engine/core/engine.h"
#include "engine/core/engine_modules.h"
#include "engine/core/error.h"
#include "engine/core/fuzz/fuzz_engine.h"
#include "engine/core/image.h"
#include "engine/core/image_resample.h"
#include "engine/core/image_stream.h"
#include "engine/core/palette_quantizer.h"
#include "engine/core/stream.h"

namespace {

// Writes the image to a memory stream, reads it back and aborts on a difference, so that a
// mismatch shows up as a crash.
void CheckRoundTrip(const ox::Image* image)
{
    ox::Stream* writer = ox::StreamOpen(ox::kStreamTypeMemory, ox::kStreamAccessWrite, nullptr);
    if (writer == nullptr) {
        return;
    }
    const bool written = ox::ImageStreamWrite(image, writer) != nullptr;
    ox::StreamMemory memory{nullptr, 0};
    // Closing the writer hands its buffer over through this record; the buffer has to live until
    // the second read is done and is freed at the end.
    ox::StreamClose(writer, &memory);
    if (!written || memory.length < ox::kChunkHeaderSize) {
        std::abort();
    }
    // The image reader starts behind the chunk header, so the header just written is stepped over.
    ox::StreamMemory body{memory.buffer + ox::kChunkHeaderSize, memory.length - ox::kChunkHeaderSize};
    ox::Stream* reader = ox::StreamOpen(ox::kStreamTypeMemory, ox::kStreamAccessRead, &body);
    ox::Image* again = ox::ImageStreamRead(reader);
    ox::StreamClose(reader, nullptr);
    // The strides are compared first, so that the byte comparison walks rows of equal length. It
    // covers the row padding but not the palette.
    if (again == nullptr || again->stride != image->stride ||
        std::memcmp(again->pixels, image->pixels, static_cast<std::size_t>(image->stride) * image->height) != 0) {
        std::abort();
    }
    ox::ImageDestroy(again);
    ox::MemoryFree(memory.buffer);
}

void Quantize(const ox::Image* image)
{
    ox::PaletteQuantizer* quantizer = new ox::PaletteQuantizer{};
    if (ox::PaletteQuantizerInit(quantizer) && ox::PaletteQuantizerAddImage(quantizer, image, 1.0f)) {
        ox::ColorRGBA palette[16];
        ox::PaletteQuantizerMakePalette(palette, 16, quantizer);
        // One byte per pixel with no row padding, which is why the width is also passed as the row
        // step below.
        std::vector<std::uint8_t> indices(static_cast<std::size_t>(image->width) * image->height);
        ox::PaletteQuantizerMatchImage(indices.data(), image->width, 8, 0, quantizer, image);
    }
    // Runs on every path, also when the set-up or adding the image failed.
    ox::PaletteQuantizerDeInit(quantizer);
    delete quantizer;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Started once per process, without plug-ins; a failed start is remembered and every later
    // input returns at once.
    static const bool started = fuzz::StartEngine([] {});
    if (!started) {
        return 0;
    }
    ox::StreamMemory memory{const_cast<std::uint8_t*>(data), static_cast<std::uint32_t>(size)};
    ox::Stream* stream = ox::StreamOpen(ox::kStreamTypeMemory, ox::kStreamAccessRead, &memory);
    if (stream == nullptr) {
        return 0;
    }
    // Takes images one after another from the same stream until the reader returns null.
    while (ox::Image* image = ox::ImageStreamRead(stream)) {
        CheckRoundTrip(image);
        Quantize(image);
        // Halves are rounded up, so a side of 1 stays 1 and a side of 5 becomes 3; neither side
        // can reach 0.
        ox::Image* half = ox::ImageCreateResampled(image, (image->width + 1) / 2, (image->height + 1) / 2);
        if (half != nullptr) {
            ox::ImageDestroy(half);
        }
        ox::ImageDestroy(image);
    }
    ox::StreamClose(stream, nullptr);
    ox::EngineError error;
    // Fetches any pending error, so that it is not carried over into the next input.
    ox::ErrorGet(&error);
    return 0;
}
