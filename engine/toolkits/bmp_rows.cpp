/*
 * Converts single rows between the packed layouts of a BMP file and the engine's image rows. In
 * memory, palettised pixels take one byte each, even at depth 4, and other pixels are four-byte
 * colours; the image's depth must therefore suit the bit count passed in. Reader and writer share
 * BMPRowSize, which sizes their row buffers. Which file row belongs to which image row is left to
 * the callers.
 */
#include <cstring>

#include "engine/core/error.h"
#include "engine/toolkits/bmp_image_file.h"

namespace ox {

namespace {

constexpr std::uint8_t kOpaque = 255;

std::uint16_t Word(const std::uint8_t* bytes)
{
    return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
}

// A channel of that many bits widened to 8 by shifting, the low bits left 0.
std::uint8_t Channel(std::uint16_t word, int shift, int bits)
{
    // A 5-bit channel of 31 becomes 248 and a 6-bit channel of 63 becomes 252, so full white comes
    // out slightly below 255.
    return static_cast<std::uint8_t>(((word >> shift) & ((1 << bits) - 1)) << (8 - bits));
}

void IndicesFromBits(std::uint8_t* out, const std::uint8_t* row, std::int32_t width, int bitsPerPixel)
{
    const int perByte = 8 / bitsPerPixel;
    const int mask = (1 << bitsPerPixel) - 1;
    for (std::int32_t x = 0; x < width; ++x) {
        // The leftmost pixel sits in the highest bits: at 1 bit, pixel 9 is in byte 1 with shift
        // 6; at 4 bits, even pixels shift by 4 and odd ones by 0.
        const int shift = 8 - bitsPerPixel * (x % perByte + 1);
        out[x] = static_cast<std::uint8_t>(row[x / perByte] >> shift & mask);
    }
}

void ColoursFromWords(ColorRGBA* out, const std::uint8_t* row, std::int32_t width, int greenBits)
{
    // Red lies above blue and green: bit 10 for 5-5-5 words, bit 11 for 5-6-5.
    const int redShift = 5 + greenBits;
    for (std::int32_t x = 0; x < width; ++x) {
        const std::uint16_t word = Word(row + 2 * x);
        out[x] = ColorRGBA{Channel(word, redShift, 5), Channel(word, 5, greenBits), Channel(word, 0, 5), kOpaque};
    }
}

void ColoursFromBytes(ColorRGBA* out, const std::uint8_t* row, std::int32_t width, int bytesPerPixel)
{
    for (std::int32_t x = 0; x < width; ++x) {
        const std::uint8_t* pixel = row + bytesPerPixel * x;
        // The file order is blue, green, red; the fourth byte of a 32-bit pixel is dropped.
        out[x] = ColorRGBA{pixel[2], pixel[1], pixel[0], kOpaque};
    }
}

}  // namespace

std::uint64_t BMPRowSize(std::int32_t width, std::int32_t bitsPerPixel)
{
    const std::uint64_t bits = static_cast<std::uint64_t>(bitsPerPixel == 15 ? 16 : bitsPerPixel);
    // Five pixels of 24 bits are 120 bits: (120 + 31) / 32 * 4 = 16 bytes, one of them padding.
    // The 64-bit arithmetic keeps large widths from overflowing.
    return (bits * static_cast<std::uint64_t>(width) + 31) / 32 * 4;
}

bool BMPRowToImage(Image* image, std::int32_t y, const std::uint8_t* row, std::int32_t bitsPerPixel)
{
    std::uint8_t* out = ImageRow(image, y);
    auto* colours = reinterpret_cast<ColorRGBA*>(out);
    switch (bitsPerPixel) {
    case 1:
    case 4:
        IndicesFromBits(out, row, image->width, bitsPerPixel);
        return true;
    case 8:
        std::memcpy(out, row, static_cast<std::size_t>(image->width));
        return true;
    case 15:
        ColoursFromWords(colours, row, image->width, 5);
        return true;
    case 16:
        ColoursFromWords(colours, row, image->width, 6);
        return true;
    case 24:
        ColoursFromBytes(colours, row, image->width, 3);
        return true;
    case 32:
        ColoursFromBytes(colours, row, image->width, 4);
        return true;
    default:
        ErrorReport(kPluginIdBMPImageFiles, kErrorImageDepthNotHandled);
        return false;
    }
}

std::uint32_t BMPWriteRow(const Image* image, std::int32_t y, std::int32_t bitsPerPixel, std::uint8_t* row)
{
    const std::uint8_t* in = ImageRow(image, y);
    const std::int32_t width = image->width;
    const auto size = static_cast<std::uint32_t>(BMPRowSize(width, bitsPerPixel));
    // Clears the padding, and also the pixel bytes, which the 4-bit case fills with OR.
    std::memset(row, 0, size);
    switch (bitsPerPixel) {
    case 4:
        for (std::int32_t x = 0; x < width; ++x) {
            // Indices 3 and 10 pack into 0x3A; an odd width leaves the last low half 0.
            row[x / 2] |= static_cast<std::uint8_t>((in[x] & 0x0F) << (x % 2 == 0 ? 4 : 0));
        }
        break;
    case 8:
        std::memcpy(row, in, static_cast<std::size_t>(width));
        break;
    default:
        for (std::int32_t x = 0; x < width; ++x) {
            const std::uint8_t* pixel = in + 4 * x;
            row[3 * x] = pixel[2];
            row[3 * x + 1] = pixel[1];
            row[3 * x + 2] = pixel[0];
        }
        break;
    }
    return size;
}

}  // namespace ox
