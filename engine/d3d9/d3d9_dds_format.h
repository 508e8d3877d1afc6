#pragma once
// The header of ".dds" texture files, the device format each pixel format becomes, and the sizes
// of their levels.

#include <cstddef>
#include <cstdint>

#include "platform/d3d9/d3d9.h"

namespace ox {

constexpr std::uint32_t kDDSMagic = 0x20534444;  // "DDS "
constexpr std::size_t kDDSHeaderBytes = 124;
constexpr std::size_t kDDSPaletteBytes = 1024;
constexpr std::uint32_t kDDSFaceCount = 6;
// Larger sides are taken for a lying header rather than a picture.
constexpr std::uint32_t kDDSMaxSide = 16384;

// The header fields the reader uses.
struct DDSHeader {
    std::uint32_t flags;
    std::uint32_t height;
    std::uint32_t width;
    std::uint32_t pitchOrLinearSize;
    std::uint32_t mipCount;
    std::uint32_t pixelFlags;
    std::uint32_t fourCC;
    std::uint32_t bitCount;
    std::uint32_t redMask;
    std::uint32_t greenMask;
    std::uint32_t blueMask;
    std::uint32_t alphaMask;
    std::uint32_t caps;
    std::uint32_t caps2;
};

constexpr std::uint32_t kDDSFlagCaps = 0x1;
constexpr std::uint32_t kDDSFlagHeight = 0x2;
constexpr std::uint32_t kDDSFlagWidth = 0x4;
constexpr std::uint32_t kDDSFlagPixelFormat = 0x1000;
constexpr std::uint32_t kDDSFlagMipCount = 0x20000;
constexpr std::uint32_t kDDSPixelAlpha = 0x1;
constexpr std::uint32_t kDDSPixelFourCC = 0x4;
constexpr std::uint32_t kDDSPixelRGB = 0x40;
constexpr std::uint32_t kDDSCapsComplex = 0x8;
constexpr std::uint32_t kDDSCaps2CubeMap = 0x200;
constexpr std::uint32_t kDDSCaps2FirstFace = 0x400;  // +X; the other faces follow bit by bit
constexpr std::uint32_t kDDSCaps2AllCube = 0xFE00;

// The header after the magic, read field by field from its 124 bytes.
DDSHeader DDSParseHeader(const std::uint8_t* bytes);

bool DDSIsCubeMap(const DDSHeader& header);
bool DDSHasFace(const DDSHeader& header, std::uint32_t face);
// The levels the file holds: its count with the count flag, else 1.
std::uint32_t DDSLevelCount(const DDSHeader& header);
// The length of the full chain of the size (256 x 256 gives 9).
std::uint32_t DDSFullChainLength(std::uint32_t width, std::uint32_t height);

// What a pixel format becomes: the device format, the raster format word a raster needs at creation
// (0 where none is needed) and whether cube maps may have it. Format 0 when refused.
struct DDSFormatChoice {
    D3DFORMAT format;
    std::int32_t formatWord;
    bool cubeAllowed;
};
DDSFormatChoice DDSChooseFormat(const DDSHeader& header);

bool DDSIsBlockCompressed(D3DFORMAT format);
// Bits per texel of an uncompressed format the reader knows; 0 for others.
std::uint32_t DDSFormatBits(D3DFORMAT format);
// The bytes of one level of the top size shifted right by the level: 4 x 4 blocks of 8 bytes (DXT1)
// or 16 (DXT2 to DXT5), else rows of whole texels. Bytes of one row, and the rows, separately.
std::uint64_t DDSLevelRowBytes(D3DFORMAT format, std::uint32_t width);
std::uint32_t DDSLevelRows(D3DFORMAT format, std::uint32_t height);
std::uint64_t DDSLevelBytes(D3DFORMAT format, std::uint32_t width, std::uint32_t height, std::uint32_t level);

}  // namespace ox
