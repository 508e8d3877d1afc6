#pragma once
// An 8 x 8 ".dds" of one colour, 32 bits a texel, for textures that the game reads through the
// driver's DDS reader.

#include "engine/d3d9/tests/d3d9_texture_fixture.h"

#include <cstdint>
#include <vector>

namespace gd::test_images {

inline std::vector<std::uint8_t> SolidDDS(std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                                          std::uint8_t alpha = 0xFF)
{
    ox::testing::DDSFile dds;
    dds.pixelFlags = ox::kDDSPixelRGB | ox::kDDSPixelAlpha;
    dds.bitCount = 32;
    dds.masks[0] = 0x00FF0000u;
    dds.masks[1] = 0x0000FF00u;
    dds.masks[2] = 0x000000FFu;
    dds.masks[3] = 0xFF000000u;
    for (int texel = 0; texel < 64; ++texel) {
        dds.data.insert(dds.data.end(), {blue, green, red, alpha});
    }
    return dds.Bytes();
}

}  // namespace gd::test_images
