/*
 * Writes an image as an uncompressed BMP file, front to back: headers, palette, then rows from the
 * bottom up. The bit count chosen from the image's depth and palette decides the palette size, the
 * row size and the conversion of each row. Sizes and offsets are computed before the first write,
 * so the stream never has to seek back. A single row buffer is reused for all rows.
 */
#include "engine/core/error.h"
#include "engine/core/memory.h"
#include "engine/core/stream.h"
#include "engine/core/stream_typed.h"
#include "engine/toolkits/bmp_image_file.h"

namespace ox {

namespace {

// The 14-byte file header and the 40-byte info header.
constexpr std::uint32_t kHeadersSize = 54;
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr MemoryHint kHintRowBuffer = kMemoryHintTemporary;

// 4 or 8 for an image with its palette, 24 for a 32-bit image, 0 for one that cannot be written.
std::int32_t BitsPerPixelFor(const Image* image)
{
    if (image->depth == 32) {
        return 24;
    }
    return (image->depth == 4 || image->depth == 8) && image->palette != nullptr ? image->depth : 0;
}

bool Write16(Stream* stream, std::uint16_t value)
{
    return StreamWriteInt16(stream, &value, sizeof(value)) != nullptr;
}

bool Write32(Stream* stream, std::uint32_t value)
{
    return StreamWriteInt32(stream, &value, sizeof(value)) != nullptr;
}

bool WriteHeaders(Stream* stream, const Image* image, std::int32_t bits, std::uint32_t colours, std::uint32_t rowSize)
{
    // The pixels start at 118 with 16 colours, at 1078 with 256 and at 54 with none.
    const std::uint32_t pixelOffset = kHeadersSize + 4 * colours;
    const std::uint8_t signature[2] = {'B', 'M'};
    return StreamWrite(stream, signature, sizeof(signature)) != nullptr &&
           Write32(stream, pixelOffset + rowSize * static_cast<std::uint32_t>(image->height)) && Write16(stream, 0) &&
           Write16(stream, 0) && Write32(stream, pixelOffset) && Write32(stream, kInfoHeaderSize) &&
           Write32(stream, static_cast<std::uint32_t>(image->width)) &&
           Write32(stream, static_cast<std::uint32_t>(image->height)) && Write16(stream, 1) &&
           Write16(stream, static_cast<std::uint16_t>(bits)) && Write32(stream, 0) && Write32(stream, 0) &&
           Write32(stream, 0) && Write32(stream, 0) && Write32(stream, colours) && Write32(stream, colours);
}

// With 24 bits the count is 0 and nothing is written; otherwise the image's palette must hold 16
// or 256 entries.
bool WritePalette(Stream* stream, const Image* image, std::uint32_t colours)
{
    for (std::uint32_t i = 0; i < colours; ++i) {
        const ColorRGBA& colour = image->palette[i];
        const std::uint8_t entry[4] = {colour.blue, colour.green, colour.red, 255};
        if (StreamWrite(stream, entry, sizeof(entry)) == nullptr) {
            return false;
        }
    }
    return true;
}

bool WriteRows(Stream* stream, const Image* image, std::int32_t bits, std::uint8_t* row)
{
    for (std::int32_t y = image->height - 1; y >= 0; --y) {
        if (StreamWrite(stream, row, BMPWriteRow(image, y, bits, row)) == nullptr) {
            return false;
        }
    }
    return true;
}

bool WriteFile(Stream* stream, const Image* image, std::int32_t bits)
{
    const std::uint32_t colours = bits <= 8 ? 1u << bits : 0;
    const auto rowSize = static_cast<std::uint32_t>(BMPRowSize(image->width, bits));
    // The memory need not be cleared, since BMPWriteRow zeroes the whole row each time.
    auto* row = static_cast<std::uint8_t*>(MemoryAlloc(rowSize, kHintRowBuffer));
    if (row == nullptr) {
        ErrorReport(kPluginIdBMPImageFiles, kErrorOutOfMemory);
        return false;
    }
    // The first failed write stops the rest, and the row buffer is freed either way.
    const bool written = WriteHeaders(stream, image, bits, colours, rowSize) && WritePalette(stream, image, colours) &&
                         WriteRows(stream, image, bits, row);
    MemoryFree(row);
    return written;
}

}  // namespace

Image* ImageWriteBMP(Image* image, const char* path)
{
    if (image == nullptr || path == nullptr) {
        ErrorReport(kPluginIdBMPImageFiles, kErrorInvalidArgument);
        return nullptr;
    }
    const std::int32_t bits = BitsPerPixelFor(image);
    // Tested before the file is opened for writing, so a refused image leaves the path alone.
    if (bits == 0 || image->width <= 0 || image->height <= 0 || image->pixels == nullptr) {
        ErrorReport(kPluginIdBMPImageFiles, kErrorImageFormatNotSupported);
        return nullptr;
    }
    Stream* stream = StreamOpen(kStreamTypeFileName, kStreamAccessWrite, path);
    if (stream == nullptr) {
        return nullptr;
    }
    const bool written = WriteFile(stream, image, bits);
    // Closed in a statement of its own so that a failed write still closes the stream; a failed
    // close also makes the result null.
    const bool closed = StreamClose(stream, nullptr) != 0;
    return written && closed ? image : nullptr;
}

}  // namespace ox
