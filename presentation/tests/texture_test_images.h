#pragma once
// Opaque true-colour PNG files whose every texel follows from a seed, and the texels of a texture's
// top level, for checking that a texture holds the picture of its file.

#include "engine/core/image.h"
#include "engine/core/image_raster.h"
#include "engine/core/raster.h"
#include "engine/core/texture.h"
#include "engine/toolkits/png_image_file.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace gd::test_images {

inline std::vector<std::uint8_t> PatternTexels(std::int32_t width, std::int32_t height, std::uint8_t seed)
{
    std::vector<std::uint8_t> texels;
    for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = 0; x < width; ++x) {
            texels.insert(texels.end(),
                          {static_cast<std::uint8_t>(seed + x * 40), static_cast<std::uint8_t>(seed + y * 60),
                           static_cast<std::uint8_t>(seed * 3 + x + y), 0xFF});
        }
    }
    return texels;
}

// One colour over the whole image.
inline std::vector<std::uint8_t> SolidTexels(std::int32_t width, std::int32_t height, std::uint8_t red,
                                             std::uint8_t green, std::uint8_t blue)
{
    std::vector<std::uint8_t> texels;
    for (std::int32_t i = 0; i < width * height; ++i) {
        texels.insert(texels.end(), {red, green, blue, 0xFF});
    }
    return texels;
}

// Writes the texels, red, green, blue and alpha row by row, through the engine's file system; false
// when the file is not written.
inline bool WriteTexelsPNG(const std::string& path, std::int32_t width, std::int32_t height,
                           const std::vector<std::uint8_t>& texels)
{
    ox::Image* image = ox::ImageCreate(width, height, 32);
    if (!image || !ox::ImageAllocatePixels(image)) {
        return false;
    }
    for (std::int32_t y = 0; y < height; ++y) {
        const std::size_t row = static_cast<std::size_t>(y) * width * 4;
        std::copy(texels.begin() + row, texels.begin() + row + width * 4, ox::ImageRow(image, y));
    }
    const bool written = ox::ImageWritePNG(image, path.c_str()) != nullptr;
    ox::ImageDestroy(image);
    return written;
}

inline bool WritePatternPNG(const std::string& path, std::int32_t width, std::int32_t height, std::uint8_t seed)
{
    return WriteTexelsPNG(path, width, height, PatternTexels(width, height, seed));
}

// The texture's top level as red, green, blue and alpha bytes, row by row; empty when it cannot be read.
inline std::vector<std::uint8_t> TopLevelTexels(const ox::Texture* texture)
{
    const ox::Raster* raster = texture->raster;
    ox::Image* image = ox::ImageCreate(raster->width, raster->height, 32);
    std::vector<std::uint8_t> texels;
    if (image && ox::ImageAllocatePixels(image) && ox::ImageSetFromRaster(image, texture->raster)) {
        for (std::int32_t y = 0; y < raster->height; ++y) {
            const std::uint8_t* row = ox::ImageRow(image, y);
            texels.insert(texels.end(), row, row + raster->width * 4);
        }
    }
    if (image) {
        ox::ImageDestroy(image);
    }
    return texels;
}

}  // namespace gd::test_images
