#include <limits>

#include "engine/core/memory.h"
#include "engine/core/stream.h"
#include "engine/toolkits/png_image_file.h"

namespace ox {

namespace {

constexpr MemoryHint kHintPNGLibrary = 0x3010d;

Stream* StreamOf(png_structp png)
{
    auto* stream = static_cast<Stream*>(png_get_io_ptr(png));
    if (stream == nullptr) {
        png_error(png, "no stream");
    }
    return stream;
}

bool FitsStreamLength(png_size_t length)
{
    return length <= std::numeric_limits<std::uint32_t>::max();
}

}  // namespace

// The library must get every byte it asks for: a short read ends the decoding rather than leaving
// its buffer partly unfilled.
void PNGStreamRead(png_structp png, png_bytep data, png_size_t length)
{
    Stream* stream = StreamOf(png);
    if (!FitsStreamLength(length) || StreamRead(stream, data, static_cast<std::uint32_t>(length)) != length) {
        png_error(png, "short read");
    }
}

void PNGStreamWrite(png_structp png, png_bytep data, png_size_t length)
{
    Stream* stream = StreamOf(png);
    if (!FitsStreamLength(length) || StreamWrite(stream, data, static_cast<std::uint32_t>(length)) == nullptr) {
        png_error(png, "write failed");
    }
}

// Streams have nothing to flush.
void PNGStreamFlush(png_structp) {}

png_voidp PNGMalloc(png_structp, png_alloc_size_t size)
{
    return MemoryAlloc(size, kHintPNGLibrary);
}

void PNGFree(png_structp, png_voidp block)
{
    MemoryFree(block);
}

}  // namespace ox
