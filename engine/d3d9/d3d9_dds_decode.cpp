/*
 * Turns the top level of a texture in memory into a 32-bit image and suggests the raster format it
 * should end up in. DDSDecodeTopLevel checks the format, the sides, the byte count and the palette
 * pointer before anything is read; the decoders below it have no bounds checks of their own and
 * depend on that. Block formats then go through DecodeBlocks and the rest through DecodeTexels,
 * texel by texel. The decoder list, the switch in DecodeTexel and the sizes from DDSFormatBits
 * must agree on the uncompressed formats.
 */
#include "engine/d3d9/d3d9_dds_decode.h"

#include "engine/d3d9/d3d9_dds_format.h"
#include "engine/d3d9/d3d9_pixel_formats.h"

namespace ox {

namespace {

std::uint32_t Read16(const std::uint8_t* bytes)
{
    // The data is little-endian, so bytes 0x34, 0x12 read as 0x1234 on any host and at any
    // alignment.
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8;
}

std::uint32_t Read32(const std::uint8_t* bytes)
{
    return Read16(bytes) | Read16(bytes + 2) << 16;
}

std::uint8_t Byte(std::uint32_t value)
{
    return static_cast<std::uint8_t>(value);
}

ColorRGBA& Texel(Image* image, std::uint32_t x, std::uint32_t y)
{
    // Goes through the image's row, so the image's stride need not be width times 4; x and y must
    // lie inside the image.
    return reinterpret_cast<ColorRGBA*>(ImageRow(image, static_cast<std::int32_t>(y)))[x];
}

ColorRGBA Expand565(std::uint32_t colour)
{
    const std::uint32_t r = colour >> 11 & 31;
    const std::uint32_t g = colour >> 5 & 63;
    const std::uint32_t b = colour & 31;
    // The top bits are repeated at the bottom so that the full range is reached: 31 becomes 248 +
    // 7 = 255, and 16 becomes 128 + 4 = 132.
    return ColorRGBA{Byte(r << 3 | r >> 2), Byte(g << 2 | g >> 4), Byte(b << 3 | b >> 2), 255};
}

// A weighted mean per channel, rounded down, and opaque. Reds 255 and 0 with weights 2 and 1 give
// 170, with 1 and 2 they give 85. The weights must not both be 0.
ColorRGBA Mix(ColorRGBA a, ColorRGBA b, std::uint32_t weightA, std::uint32_t weightB)
{
    const std::uint32_t total = weightA + weightB;
    return ColorRGBA{Byte((a.red * weightA + b.red * weightB) / total),
                     Byte((a.green * weightA + b.green * weightB) / total),
                     Byte((a.blue * weightA + b.blue * weightB) / total), 255};
}

// The four colours of a colour block; three and transparent black when allowed and the first is
// not greater.
void BlockColours(const std::uint8_t* block, bool threeColourMode, ColorRGBA colours[4])
{
    const std::uint32_t c0 = Read16(block);
    const std::uint32_t c1 = Read16(block + 2);
    colours[0] = Expand565(c0);
    colours[1] = Expand565(c1);
    // The raw 16-bit words are compared, not the expanded colours. In DXT1, 0xF800 before 0x001F
    // gives four colours; the other order gives an even mix with red and blue 127, and a
    // transparent fourth entry.
    if (c0 > c1 || !threeColourMode) {
        colours[2] = Mix(colours[0], colours[1], 2, 1);
        colours[3] = Mix(colours[0], colours[1], 1, 2);
    } else {
        colours[2] = Mix(colours[0], colours[1], 1, 1);
        colours[3] = ColorRGBA{0, 0, 0, 0};
    }
}

// Explicit 4-bit alpha (DXT2, DXT3) or interpolated 8-bit alpha (DXT4, DXT5) of texel i of a block.
std::uint8_t ExplicitAlpha(const std::uint8_t* block, std::uint32_t i)
{
    // Two texels share a byte, the lower nibble first: texel 3 is the upper half of byte 1. Times
    // 17 spreads 0 to 15 over 0 to 255, so 8 becomes 136.
    const std::uint32_t nibble = block[i / 2] >> (4 * (i % 2)) & 0xF;
    return Byte(nibble * 17);
}

std::uint8_t InterpolatedAlpha(const std::uint8_t* block, std::uint32_t i)
{
    const std::uint32_t a0 = block[0];
    const std::uint32_t a1 = block[1];
    std::uint64_t bits = 0;
    for (std::uint32_t b = 0; b < 6; ++b) {
        // The 16 indices of 3 bits cross byte borders, so the six bytes are joined into one 48-bit
        // number; texel 15 uses bits 45 to 47.
        bits |= static_cast<std::uint64_t>(block[2 + b]) << (8 * b);
    }
    const std::uint32_t index = static_cast<std::uint32_t>(bits >> (3 * i) & 7);
    if (index == 0) {
        return Byte(a0);
    }
    if (index == 1) {
        return Byte(a1);
    }
    if (a0 > a1) {
        // Six steps between the ends: with 255 and 0, index 2 gives 1530 / 7 = 218 and index 7
        // gives 36.
        return Byte(((8 - index) * a0 + (index - 1) * a1) / 7);
    }
    if (index == 6) {
        return 0;
    }
    if (index == 7) {
        return 255;
    }
    // Four steps here, since indices 6 and 7 stand for 0 and 255: with ends 0 and 255, index 2
    // gives 51 and index 5 gives 204.
    return Byte(((6 - index) * a0 + (index - 1) * a1) / 5);
}

// Returns whether any texel came out transparent.
bool DecodeBlocks(const std::uint8_t* data, D3DFORMAT format, Image* image)
{
    const std::uint32_t width = static_cast<std::uint32_t>(image->width);
    const std::uint32_t height = static_cast<std::uint32_t>(image->height);
    const bool dxt1 = format == D3DFMT_DXT1;
    const bool explicitAlpha = format == D3DFMT_DXT2 || format == D3DFMT_DXT3;
    const std::uint32_t blockBytes = dxt1 ? 8 : 16;
    bool transparent = false;
    const std::uint8_t* block = data;
    // Sides are rounded up to whole blocks, so an image 5 texels wide reads two blocks per row.
    for (std::uint32_t by = 0; by < (height + 3) / 4; ++by) {
        for (std::uint32_t bx = 0; bx < (width + 3) / 4; ++bx, block += blockBytes) {
            // Except in DXT1, a block starts with 8 bytes of alpha and its colours follow.
            const std::uint8_t* colourBlock = dxt1 ? block : block + 8;
            ColorRGBA colours[4];
            BlockColours(colourBlock, dxt1, colours);
            const std::uint32_t indices = Read32(colourBlock + 4);
            for (std::uint32_t i = 0; i < 16; ++i) {
                const std::uint32_t x = bx * 4 + i % 4;
                const std::uint32_t y = by * 4 + i / 4;
                // Texels of an edge block that lie outside the image are dropped: at width 5 the
                // second block keeps just its first column. They do not count as transparent
                // either.
                if (x >= width || y >= height) {
                    continue;
                }
                // Two bits per texel from the lowest up, so texel 5 uses bits 10 and 11.
                ColorRGBA texel = colours[indices >> (2 * i) & 3];
                // DXT1 keeps the alpha of the colour table, 255 or 0. DXT2 and DXT4 are read like
                // DXT3 and DXT5, so their premultiplied colours stay premultiplied.
                if (!dxt1) {
                    texel.alpha = explicitAlpha ? ExplicitAlpha(block, i) : InterpolatedAlpha(block, i);
                }
                transparent = transparent || texel.alpha != 255;
                Texel(image, x, y) = texel;
            }
        }
    }
    return transparent;
}

// Each channel moved to the top of its byte.
ColorRGBA Widen(std::uint32_t pixel, std::uint32_t alphaBits, std::uint32_t redBits, std::uint32_t greenBits,
                std::uint32_t blueBits)
{
    const std::uint32_t blueShift = 0;
    // The channels are packed from blue at the bottom to alpha at the top, so each shift is the
    // sum of the widths below it.
    const std::uint32_t greenShift = blueBits;
    const std::uint32_t redShift = greenShift + greenBits;
    const std::uint32_t alphaShift = redShift + redBits;
    const auto channel = [pixel](std::uint32_t shift, std::uint32_t bits) {
        // The low bits stay 0, unlike in Expand565: a 5-bit 31 becomes 248. A width of 8 passes
        // unchanged.
        return Byte((pixel >> shift & ((1u << bits) - 1)) << (8 - bits));
    };
    return ColorRGBA{channel(redShift, redBits), channel(greenShift, greenBits), channel(blueShift, blueBits),
                     alphaBits == 0 ? std::uint8_t{255} : channel(alphaShift, alphaBits)};
}

ColorRGBA TenBits(std::uint32_t pixel, bool redLow)
{
    // The upper 8 of each channel's 10 bits are kept. The 2-bit alpha times 85 gives 0, 85, 170 or
    // 255.
    const std::uint8_t low = Byte(pixel >> 2);
    const std::uint8_t middle = Byte(pixel >> 12);
    const std::uint8_t high = Byte(pixel >> 22);
    const std::uint8_t alpha = Byte((pixel >> 30) * 85);
    return redLow ? ColorRGBA{low, middle, high, alpha} : ColorRGBA{high, middle, low, alpha};
}

ColorRGBA Grey(std::uint32_t grey, std::uint32_t alpha)
{
    return ColorRGBA{Byte(grey), Byte(grey), Byte(grey), Byte(alpha)};
}

// One texel of an uncompressed format; the bytes hold at least the format's texel size.
ColorRGBA DecodeTexel(const std::uint8_t* bytes, D3DFORMAT format, const std::uint8_t* palette)
{
    switch (format) {
    case D3DFMT_A16B16G16R16:
        // The high byte of each 16-bit channel, with red stored first.
        return ColorRGBA{bytes[1], bytes[3], bytes[5], bytes[7]};
    case D3DFMT_R8G8B8:
        return ColorRGBA{bytes[2], bytes[1], bytes[0], 255};
    case D3DFMT_X8R8G8B8:
        return ColorRGBA{bytes[2], bytes[1], bytes[0], 255};
    case D3DFMT_A8R8G8B8:
        return ColorRGBA{bytes[2], bytes[1], bytes[0], bytes[3]};
    case D3DFMT_R5G6B5:
        return Widen(Read16(bytes), 0, 5, 6, 5);
    case D3DFMT_R3G3B2:
        return Widen(bytes[0], 0, 3, 3, 2);
    case D3DFMT_A1R5G5B5: {
        // The alpha bit is handled apart, because Widen would turn a set bit into 128 and not 255.
        ColorRGBA texel = Widen(Read16(bytes), 0, 5, 5, 5);
        texel.alpha = (Read16(bytes) & 0x8000) != 0 ? 255 : 0;
        return texel;
    }
    case D3DFMT_A4R4G4B4:
        return Widen(Read16(bytes), 4, 4, 4, 4);
    case D3DFMT_A8R3G3B2:
        // The low byte holds the 3-3-2 colour and the high byte the alpha.
        return Widen(Read16(bytes), 8, 3, 3, 2);
    case D3DFMT_A2R10G10B10:
        return TenBits(Read32(bytes), false);
    case D3DFMT_A2B10G10R10:
        return TenBits(Read32(bytes), true);
    case D3DFMT_L16:
        return Grey(bytes[1], 255);
    case D3DFMT_L8:
        return Grey(bytes[0], 255);
    case D3DFMT_A8L8:
        return Grey(bytes[0], bytes[1]);
    case D3DFMT_A4L4:
        // Grey is the low nibble and alpha the high one; both reach at most 240.
        return Grey((bytes[0] & 0xF) * 16u, (bytes[0] >> 4) * 16u);
    case D3DFMT_A8:
        // An alpha-only format has no colour, so the texel is white.
        return ColorRGBA{255, 255, 255, bytes[0]};
    case D3DFMT_P8: {
        // Palette entries take 4 bytes, so index 10 starts at byte 40. The fourth byte is ignored
        // and the texel is opaque.
        const std::uint8_t* entry = palette + 4 * bytes[0];
        return ColorRGBA{entry[0], entry[1], entry[2], 255};
    }
    default:
        // Not reached through DDSDecodeTopLevel, which turns down formats that HasTexelDecoder
        // does not list.
        return ColorRGBA{0, 0, 0, 0};
    }
}

bool HasTexelDecoder(D3DFORMAT format)
{
    // Must list the same formats as the switch in DecodeTexel: one listed here without a case
    // would decode to transparent black.
    static constexpr D3DFORMAT kDecoded[] = {
        D3DFMT_A16B16G16R16, D3DFMT_R8G8B8,   D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8,    D3DFMT_R5G6B5,      D3DFMT_R3G3B2,
        D3DFMT_A1R5G5B5,     D3DFMT_A4R4G4B4, D3DFMT_A8R3G3B2, D3DFMT_A2R10G10B10, D3DFMT_A2B10G10R10, D3DFMT_L16,
        D3DFMT_L8,           D3DFMT_A8L8,     D3DFMT_A4L4,     D3DFMT_A8,          D3DFMT_P8,
    };
    for (const D3DFORMAT decoded : kDecoded) {
        if (decoded == format) {
            return true;
        }
    }
    return false;
}

void DecodeTexels(const std::uint8_t* data, D3DFORMAT format, const std::uint8_t* palette, Image* image)
{
    const std::uint32_t width = static_cast<std::uint32_t>(image->width);
    const std::uint32_t texelBytes = DDSFormatBits(format) / 8;
    const std::uint64_t rowBytes = DDSLevelRowBytes(format, width);
    for (std::uint32_t y = 0; y < static_cast<std::uint32_t>(image->height); ++y) {
        // Rows follow each other without padding: 5 texels of 24 bits take 15 bytes. The product
        // is 64-bit, as rowBytes is.
        const std::uint8_t* row = data + rowBytes * y;
        for (std::uint32_t x = 0; x < width; ++x) {
            Texel(image, x, y) = DecodeTexel(row + static_cast<std::uint64_t>(x) * texelBytes, format, palette);
        }
    }
}

// Names a small format that can hold the file's channels: 3-3-2 fits in 565, and with 8 bits of
// alpha it goes to 4444. 0 leaves the choice to the driver.
std::int32_t UncompressedWord(D3DFORMAT format, const DDSDeviceSupport& support)
{
    switch (format) {
    case D3DFMT_R5G6B5:
    case D3DFMT_R3G3B2:
        return kD3D9Format565;
    case D3DFMT_A8R3G3B2:
        return kD3D9Format4444;
    case D3DFMT_A1R5G5B5:
        return kD3D9Format1555;
    case D3DFMT_L16:
        return support.l8 ? kD3D9FormatLum8 : 0;
    default:
        return 0;
    }
}

}  // namespace

bool DDSCanDecode(D3DFORMAT format)
{
    return DDSIsBlockCompressed(format) || HasTexelDecoder(format);
}

Image* DDSDecodeTopLevel(const std::uint8_t* data, std::size_t size, D3DFORMAT format, std::uint32_t width,
                         std::uint32_t height, const std::uint8_t* palette, const DDSDeviceSupport& support,
                         std::int32_t* formatWord)
{
    *formatWord = 0;
    // The sides are limited before the level's bytes are worked out. Data longer than level 0 is
    // accepted, since lower levels may follow it.
    if (!DDSCanDecode(format) || width == 0 || height == 0 || width > kDDSMaxSide || height > kDDSMaxSide ||
        DDSLevelBytes(format, width, height, 0) > size || (format == D3DFMT_P8 && palette == nullptr)) {
        return nullptr;
    }
    Image* image = ImageCreate(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height), 32);
    if (image == nullptr) {
        return nullptr;
    }
    if (ImageAllocatePixels(image) == nullptr) {
        // The image header exists already at this point and would leak without this.
        ImageDestroy(image);
        return nullptr;
    }
    if (DDSIsBlockCompressed(format)) {
        const bool transparent = DecodeBlocks(data, format, image);
        // DXT1 has one bit of alpha at most, so a single transparent texel asks for 1555, and an
        // opaque image keeps the finer 565 colours. The other block formats do not use the result.
        if (format == D3DFMT_DXT1) {
            *formatWord = transparent ? kD3D9Format1555 : kD3D9Format565;
        } else {
            *formatWord = support.a4r4g4b4 ? kD3D9Format4444 : kD3D9Format1555;
        }
    } else {
        DecodeTexels(data, format, palette, image);
        *formatWord = UncompressedWord(format, support);
    }
    // The image passes to the caller, who has to destroy it.
    return image;
}

}  // namespace ox
