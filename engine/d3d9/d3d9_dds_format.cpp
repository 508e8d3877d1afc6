/*
 * Reads the header of a DDS file, chooses the Direct3D format it describes and works out how many
 * bytes its levels take. The choice follows the pixel flags: a FourCC code first, then RGB masks,
 * then the grey, alpha and palette formats that are told apart by bit count and masks. A choice
 * carries the format and an engine format word, 0 where none is given. The size functions build on
 * each other, from bits per texel to bytes per row to bytes per level, and count whole 4 by 4
 * blocks for the DXT formats.
 */
#include "engine/d3d9/d3d9_dds_format.h"

#include <algorithm>

#include "engine/d3d9/d3d9_pixel_formats.h"

namespace ox {

namespace {

std::uint32_t Word(const std::uint8_t* bytes, std::size_t offset)
{
    // Put together byte by byte, so the header needs no alignment and reads the same on any host.
    return static_cast<std::uint32_t>(bytes[offset]) | static_cast<std::uint32_t>(bytes[offset + 1]) << 8 |
           static_cast<std::uint32_t>(bytes[offset + 2]) << 16 | static_cast<std::uint32_t>(bytes[offset + 3]) << 24;
}

DDSFormatChoice FourCCFormat(const DDSHeader& header)
{
    const D3DFORMAT code = header.fourCC;
    if (DDSIsBlockCompressed(code)) {
        return {code, 0, true};
    }
    // The FourCC field can also hold a plain D3DFORMAT number, such as 36 for A16B16G16R16, so
    // codes other than DXT are looked up in the driver's table. An entry with 0 bits counts as
    // unknown.
    const D3D9FormatInfo* info = D3D9GetFormatInfo(code);
    if (info != nullptr && info->bits != 0) {
        return {code, 0, true};
    }
    return {D3DFMT_UNKNOWN, 0, false};
}

DDSFormatChoice RGBFormat(const DDSHeader& header)
{
    if ((header.pixelFlags & kDDSPixelAlpha) != 0) {
        // With alpha the red mask alone decides in these cases; the bit count and the other masks
        // are not compared.
        switch (header.redMask) {
        case 0xFF0000:
            return {D3DFMT_A8R8G8B8, kD3D9Format8888, true};
        case 0x7C00:
            return {D3DFMT_A1R5G5B5, kD3D9Format1555, true};
        case 0xF00:
            return {D3DFMT_A4R4G4B4, kD3D9Format4444, true};
        // The 10-10-10-2 masks are taken the other way round, as files of these formats are made.
        case 0x3FF:
            return {D3DFMT_A2R10G10B10, 0, false};
        case 0xE0:
            return {D3DFMT_A8R3G3B2, 0, false};
        default:
            break;
        }
        // Reached when the red mask matched none of the cases above.
        if (header.blueMask == 0x3FF) {
            return {D3DFMT_A2B10G10R10, 0, false};
        }
        return {D3DFMT_UNKNOWN, 0, false};
    }
    // Decided by bit count before the masks, because 24-bit and 32-bit RGB share the red mask
    // 0xFF0000.
    if (header.bitCount == 24) {
        return {D3DFMT_R8G8B8, kD3D9Format888, true};
    }
    switch (header.redMask) {
    case 0xFF0000:
        return {D3DFMT_X8R8G8B8, kD3D9Format888, true};
    case 0xF800:
        return {D3DFMT_R5G6B5, kD3D9Format565, true};
    case 0xE0:
        return {D3DFMT_R3G3B2, 0, false};
    default:
        return {D3DFMT_UNKNOWN, 0, false};
    }
}

DDSFormatChoice OtherFormat(const DDSHeader& header)
{
    // What is left has neither the FourCC nor the RGB flag. 16 bits means grey with or without
    // alpha, and 8 bits one of four formats.
    if (header.bitCount == 16) {
        if (header.redMask == 0xFFFF) {
            return {D3DFMT_L16, 0, false};
        }
        if (header.redMask == 0xFF && header.alphaMask == 0xFF00) {
            return {D3DFMT_A8L8, 0, false};
        }
    } else if (header.bitCount == 8) {
        if (header.redMask == 0xFF) {
            return {D3DFMT_L8, 0, false};
        }
        if (header.alphaMask == 0xFF) {
            return {D3DFMT_A8, 0, false};
        }
        if (header.redMask == 0xF && header.alphaMask == 0xF0) {
            return {D3DFMT_A4L4, 0, false};
        }
        // 8 bits without a single mask are taken as palette indices.
        if (header.redMask == 0 && header.greenMask == 0 && header.blueMask == 0 && header.alphaMask == 0) {
            return {D3DFMT_P8, 0, false};
        }
    }
    return {D3DFMT_UNKNOWN, 0, false};
}

std::uint32_t Shifted(std::uint32_t size, std::uint32_t level)
{
    // Shifting a 32-bit value by 32 or more is undefined in C++, so such levels are 1 directly.
    // Otherwise a side stops at 1: 256 at level 3 is 32, and 5 at level 3 is 1.
    return level >= 32 ? 1 : std::max<std::uint32_t>(size >> level, 1);
}

}  // namespace

// The bytes must start at the header's own size field, after the file's 4-byte magic, and at least
// 112 of them are read. The values are taken as they are, without checks.
DDSHeader DDSParseHeader(const std::uint8_t* bytes)
{
    DDSHeader header{};
    header.flags = Word(bytes, 4);
    header.height = Word(bytes, 8);
    header.width = Word(bytes, 12);
    header.pitchOrLinearSize = Word(bytes, 16);
    header.mipCount = Word(bytes, 24);
    header.pixelFlags = Word(bytes, 76);
    header.fourCC = Word(bytes, 80);
    header.bitCount = Word(bytes, 84);
    header.redMask = Word(bytes, 88);
    header.greenMask = Word(bytes, 92);
    header.blueMask = Word(bytes, 96);
    header.alphaMask = Word(bytes, 100);
    header.caps = Word(bytes, 104);
    header.caps2 = Word(bytes, 108);
    return header;
}

bool DDSIsCubeMap(const DDSHeader& header)
{
    return (header.caps & kDDSCapsComplex) != 0 && (header.caps2 & kDDSCaps2AllCube) != 0;
}

bool DDSHasFace(const DDSHeader& header, std::uint32_t face)
{
    // The face bits follow one another, so face 0 is the first bit and face 5 is five places
    // higher.
    return (header.caps2 & (kDDSCaps2FirstFace << face)) != 0;
}

std::uint32_t DDSLevelCount(const DDSHeader& header)
{
    // A count of 0 with the flag set still means one level, so callers can rely on at least 1.
    return (header.flags & kDDSFlagMipCount) != 0 ? std::max<std::uint32_t>(header.mipCount, 1) : 1;
}

std::uint32_t DDSFullChainLength(std::uint32_t width, std::uint32_t height)
{
    // The longer side decides, as the shorter one stays at 1 once it gets there: 256 by 64 has 9
    // levels, 256 down to 1.
    std::uint32_t side = std::max(width, height);
    std::uint32_t levels = 1;
    while (side > 1) {
        side >>= 1;
        ++levels;
    }
    return levels;
}

DDSFormatChoice DDSChooseFormat(const DDSHeader& header)
{
    // The order matters when a header sets both flags: the FourCC wins.
    if ((header.pixelFlags & kDDSPixelFourCC) != 0) {
        return FourCCFormat(header);
    }
    if ((header.pixelFlags & kDDSPixelRGB) != 0) {
        return RGBFormat(header);
    }
    return OtherFormat(header);
}

bool DDSIsBlockCompressed(D3DFORMAT format)
{
    return format == D3DFMT_DXT1 || format == D3DFMT_DXT2 || format == D3DFMT_DXT3 || format == D3DFMT_DXT4 ||
           format == D3DFMT_DXT5;
}

std::uint32_t DDSFormatBits(D3DFORMAT format)
{
    switch (format) {
    case D3DFMT_A16B16G16R16:
        return 64;
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
    case D3DFMT_A2R10G10B10:
    case D3DFMT_A2B10G10R10:
        return 32;
    case D3DFMT_R8G8B8:
        return 24;
    case D3DFMT_R5G6B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_A8R3G3B2:
    case D3DFMT_L16:
    case D3DFMT_A8L8:
        return 16;
    case D3DFMT_R3G3B2:
    case D3DFMT_A8:
    case D3DFMT_L8:
    case D3DFMT_A4L4:
    case D3DFMT_P8:
        return 8;
    default:
        break;
    }
    // Formats outside the list take their size from the driver's table, and 0 means the size is
    // not known.
    const D3D9FormatInfo* info = D3D9GetFormatInfo(format);
    return info != nullptr ? info->bits : 0;
}

std::uint64_t DDSLevelRowBytes(D3DFORMAT format, std::uint32_t width)
{
    if (DDSIsBlockCompressed(format)) {
        // Whole blocks: a side that is not a multiple of 4 still fills its last block.
        return static_cast<std::uint64_t>((width + 3) / 4) * (format == D3DFMT_DXT1 ? 8 : 16);
    }
    // Widened to 64 bits before multiplying, so a large width cannot overflow; the division by 8
    // comes last to keep it exact for whole bytes.
    return static_cast<std::uint64_t>(width) * DDSFormatBits(format) / 8;
}

std::uint32_t DDSLevelRows(D3DFORMAT format, std::uint32_t height)
{
    // For block formats a row is a row of blocks: a height of 6 gives 2.
    return DDSIsBlockCompressed(format) ? (height + 3) / 4 : height;
}

std::uint64_t DDSLevelBytes(D3DFORMAT format, std::uint32_t width, std::uint32_t height, std::uint32_t level)
{
    // The sides are reduced before rounding to blocks. DXT5 at 10 by 6 has a level 1 of 5 by 3,
    // which is 2 blocks of 16 bytes in 1 row, or 32 bytes.
    return DDSLevelRowBytes(format, Shifted(width, level)) * DDSLevelRows(format, Shifted(height, level));
}

}  // namespace ox
