/*
 * Builds a complete DDS file in memory: the magic, the header, then every mip level from full size
 * down to 1 x 1. DdsBytes writes the header fields and then alternates AppendLevel, which encodes
 * the current level, with HalfSize, which makes the next one from it. For DXT1, AppendLevel hands
 * each 4 x 4 block to AppendDxt1Block; otherwise it only reorders the channels. All of them append
 * to one byte vector, so the order of the calls is the file's layout.
 */
#include "content/builder/dds_writer.h"

#include "content/builder/little_endian_bytes.h"

#include <algorithm>
#include <array>

namespace content {

namespace {

// Counts the header without the four magic bytes: 18 fields of 4 bytes, the 32-byte pixel format
// and 5 more fields make 124.
constexpr std::uint32_t kHeaderSize = 124;
constexpr std::uint32_t kPixelFormatSize = 32;
// Header flags: caps, height, width, pixel format, mip count, then pitch or linear size.
constexpr std::uint32_t kHeaderFlags = 0x1 | 0x2 | 0x4 | 0x1000 | 0x20000;
constexpr std::uint32_t kFlagPitch = 0x8;
constexpr std::uint32_t kFlagLinearSize = 0x80000;
constexpr std::uint32_t kPixelRgbWithAlpha = 0x41;
constexpr std::uint32_t kPixelFourCc = 0x4;
constexpr std::uint32_t kCapsTextureMipmapComplex = 0x1000 | 0x400000 | 0x8;

// Averages each 2 x 2 square into one pixel, alpha like the colours, with the fraction dropped. A
// side of 1 stays 1.
SRgbaImage HalfSize(const SRgbaImage& image)
{
    SRgbaImage half;
    half.width = std::max(1, image.width / 2);
    half.height = std::max(1, image.height / 2);
    half.pixels.resize(static_cast<std::size_t>(half.width) * half.height * 4);
    for (std::int32_t y = 0; y < half.height; ++y) {
        for (std::int32_t x = 0; x < half.width; ++x) {
            for (std::int32_t c = 0; c < 4; ++c) {
                std::uint32_t sum = 0;
                for (std::int32_t k = 0; k < 4; ++k) {
                    // The low bit of k steps right and the high bit steps down. On a side of 1 the
                    // clamp reads the same pixel again: an 8 x 1 image counts both pixels of a
                    // pair twice, so dividing by 4 still gives their average.
                    const std::int32_t sx = std::min(2 * x + (k & 1), image.width - 1);
                    const std::int32_t sy = std::min(2 * y + (k >> 1), image.height - 1);
                    sum += image.pixels[(static_cast<std::size_t>(sy) * image.width + sx) * 4 + c];
                }
                half.pixels[(static_cast<std::size_t>(y) * half.width + x) * 4 + c] =
                    static_cast<std::uint8_t>(sum / 4);
            }
        }
    }
    return half;
}

// Keeps the top 5, 6 and 5 bits and drops the rest: (255, 128, 0) becomes 0xFC00.
std::uint16_t To565(const std::uint8_t* rgb)
{
    return static_cast<std::uint16_t>(((rgb[0] >> 3) << 11) | ((rgb[1] >> 2) << 5) | (rgb[2] >> 3));
}

// Repeats the top bits in the freed low ones, so that 31 widens to 255 and not 248. A green of 128
// is stored as 32 and comes back as 130.
std::array<std::int32_t, 3> From565(std::uint16_t c)
{
    const std::int32_t r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
    return {(r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2)};
}

// One 4 x 4 block in four-colour mode: the block's darkest and brightest pixels as end points, each
// pixel the nearest of the four colours.
void AppendDxt1Block(std::vector<std::uint8_t>& bytes, const SRgbaImage& image, std::int32_t bx, std::int32_t by)
{
    std::array<const std::uint8_t*, 16> texels;
    for (std::int32_t i = 0; i < 16; ++i) {
        // Blocks reaching past the edge repeat the last column and row, so a 2 x 2 or 1 x 1 level
        // still fills all 16 places.
        const std::int32_t x = std::min(bx + (i & 3), image.width - 1);
        const std::int32_t y = std::min(by + (i >> 2), image.height - 1);
        texels[i] = &image.pixels[(static_cast<std::size_t>(y) * image.width + x) * 4];
    }
    // Integer weights that count green most and blue least; only the order of the results matters.
    const auto brightness = [](const std::uint8_t* p) { return 2 * p[0] + 5 * p[1] + p[2]; };
    const auto [darkest, brightest] =
        std::minmax_element(texels.begin(), texels.end(), [&](const std::uint8_t* a, const std::uint8_t* b) {
            return brightness(a) < brightness(b);
        });
    std::uint16_t c0 = To565(*brightest);
    std::uint16_t c1 = To565(*darkest);
    // Happens when the block has one colour or its ends differ only in bits that To565 drops.
    // Raising 0xFFFF would wrap to 0, so white lowers the other end instead.
    if (c0 == c1) {
        // Equal ends would mean the three-colour mode; a step apart keeps four colours.
        c0 == 0xFFFF ? --c1 : ++c0;
    }
    // The palette starts from the stored ends, after rounding and the step above, so distances are
    // measured to the colours the file really holds.
    const auto e0 = From565(c0), e1 = From565(c1);
    std::array<std::array<std::int32_t, 3>, 4> palette;
    for (std::int32_t c = 0; c < 3; ++c) {
        palette[0][c] = e0[c];
        palette[1][c] = e1[c];
        // The mixed colours lie a third and two thirds of the way from c0 to c1: ends of 255 and 0
        // give 170 and 85.
        palette[2][c] = (2 * e0[c] + e1[c]) / 3;
        palette[3][c] = (e0[c] + 2 * e1[c]) / 3;
    }
    std::uint32_t indices = 0;
    for (std::int32_t i = 0; i < 16; ++i) {
        // The start value is above the largest possible distance, 3 * 255 * 255 = 195,075. On a
        // tie the lower index stays.
        std::int32_t best = 0, bestDistance = 1 << 30;
        for (std::int32_t k = 0; k < 4; ++k) {
            std::int32_t distance = 0;
            for (std::int32_t c = 0; c < 3; ++c) {
                const std::int32_t d = texels[i][c] - palette[k][c];
                distance += d * d;
            }
            if (distance < bestDistance) {
                best = k;
                bestDistance = distance;
            }
        }
        // Two bits per pixel, row by row from the lowest: pixel 5, second in the second row, takes
        // bits 10 and 11.
        indices |= static_cast<std::uint32_t>(best) << (2 * i);
    }
    AppendU16(bytes, c0);
    AppendU16(bytes, c1);
    AppendU32(bytes, indices);
}

void AppendLevel(std::vector<std::uint8_t>& bytes, const SRgbaImage& image, EDdsFormat format)
{
    if (format == EDdsFormat::kDxt1) {
        for (std::int32_t by = 0; by < image.height; by += 4) {
            for (std::int32_t bx = 0; bx < image.width; bx += 4) {
                AppendDxt1Block(bytes, image, bx, by);
            }
        }
        return;
    }
    for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
        const std::uint8_t* p = &image.pixels[i];
        // The header's masks put blue in the lowest byte of each 32-bit pixel, so blue comes first
        // in little-endian order.
        bytes.insert(bytes.end(), {p[2], p[1], p[0], p[3]});
    }
}

// Counts by the longer side, since the shorter one waits at 1: 8 x 2 has the levels 8, 4, 2 and 1,
// so 4.
std::int32_t MipCount(const SRgbaImage& image)
{
    std::int32_t count = 1;
    for (std::int32_t side = std::max(image.width, image.height); side > 1; side /= 2) {
        ++count;
    }
    return count;
}

}  // namespace

std::vector<std::uint8_t> DdsBytes(const SRgbaImage& image, EDdsFormat format)
{
    const bool dxt1 = format == EDdsFormat::kDxt1;
    const std::int32_t mips = MipCount(image);
    std::vector<std::uint8_t> bytes = {'D', 'D', 'S', ' '};
    AppendU32(bytes, kHeaderSize);
    AppendU32(bytes, kHeaderFlags | (dxt1 ? kFlagLinearSize : kFlagPitch));
    AppendU32(bytes, static_cast<std::uint32_t>(image.height));
    AppendU32(bytes, static_cast<std::uint32_t>(image.width));
    const std::uint32_t blocksWide = static_cast<std::uint32_t>(std::max(1, (image.width + 3) / 4));
    const std::uint32_t blocksHigh = static_cast<std::uint32_t>(std::max(1, (image.height + 3) / 4));
    // Describes the top level only: for 32 x 32 this is 8 * 8 blocks of 8 bytes, 512, or a row of
    // 128 bytes when uncompressed.
    AppendU32(bytes, dxt1 ? blocksWide * blocksHigh * 8 : static_cast<std::uint32_t>(image.width) * 4);
    AppendU32(bytes, 0);  // depth
    AppendU32(bytes, static_cast<std::uint32_t>(mips));
    for (int i = 0; i < 11; ++i) {
        AppendU32(bytes, 0);
    }
    AppendU32(bytes, kPixelFormatSize);
    AppendU32(bytes, dxt1 ? kPixelFourCc : kPixelRgbWithAlpha);
    AppendU32(bytes, dxt1 ? 0x31545844u : 0u);  // "DXT1"
    AppendU32(bytes, dxt1 ? 0u : 32u);
    AppendU32(bytes, dxt1 ? 0u : 0x00FF0000u);
    AppendU32(bytes, dxt1 ? 0u : 0x0000FF00u);
    AppendU32(bytes, dxt1 ? 0u : 0x000000FFu);
    AppendU32(bytes, dxt1 ? 0u : 0xFF000000u);
    AppendU32(bytes, kCapsTextureMipmapComplex);
    for (int i = 0; i < 4; ++i) {
        AppendU32(bytes, 0);  // caps 2 to 4, reserved
    }
    // A working copy, since each pass replaces it with its half. A 32 x 32 DXT1 image gives 64,
    // 16, 4, 1, 1 and 1 blocks, 696 bytes after the header.
    SRgbaImage level = image;
    for (std::int32_t mip = 0; mip < mips; ++mip) {
        AppendLevel(bytes, level, format);
        level = HalfSize(level);
    }
    return bytes;
}

}  // namespace content
