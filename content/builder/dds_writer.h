#pragma once
// DDS files of the driver's two common forms: uncompressed A8R8G8B8 and DXT1 blocks, each with its
// full chain of mip levels down to 1 x 1 (box-filtered), from an RGBA image of power-of-two sides.

#include <cstdint>
#include <vector>

namespace content {

struct SRgbaImage {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint8_t> pixels;  // r, g, b, a per pixel, rows from the top
};

enum class EDdsFormat {
    kA8R8G8B8,
    kDxt1
};

std::vector<std::uint8_t> DdsBytes(const SRgbaImage& image, EDdsFormat format);

}  // namespace content
