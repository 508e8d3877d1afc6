/*
 * Draws the logo picture in code and keeps one raster made from it. The picture is computed once,
 * copied into a temporary image and turned into a raster by the texture loader. Creating, fetching
 * and destroying share a single pointer, which is null whenever no raster exists.
 */
#include "engine/core/texture_logo.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "engine/core/image.h"
#include "engine/core/texture_read.h"

namespace ox {

namespace {

constexpr std::int32_t kLogoWidth = 128;
constexpr std::int32_t kLogoHeight = 64;
constexpr std::int32_t kLogoBorder = 3;

Raster* logoRaster = nullptr;

// The picture: a white frame around two white rings on a half-transparent dark ground.
const std::array<ColorRGBA, kLogoWidth * kLogoHeight>& LogoPicture()
{
    static const auto picture = [] {
        std::array<ColorRGBA, kLogoWidth * kLogoHeight> pixels{};
        for (std::int32_t y = 0; y < kLogoHeight; ++y) {
            for (std::int32_t x = 0; x < kLogoWidth; ++x) {
                const bool frame = x < kLogoBorder || y < kLogoBorder || x >= kLogoWidth - kLogoBorder ||
                                   y >= kLogoHeight - kLogoBorder;
                // Each half of the picture has its own ring centre, at x = 32 and x = 96, both at
                // y = 32.
                const std::int32_t ringX = x < kLogoWidth / 2 ? x - kLogoWidth / 4 : x - 3 * kLogoWidth / 4;
                const std::int32_t ringY = y - kLogoHeight / 2;
                const std::int32_t distance = ringX * ringX + ringY * ringY;
                // Squared distances avoid a square root. The point (50, 32) lies 18 from the left
                // centre, and 324 falls between 196 and 400, so it is white.
                const bool ring = distance >= 14 * 14 && distance <= 20 * 20;
                pixels[static_cast<std::size_t>(y * kLogoWidth + x)] =
                    frame || ring ? ColorRGBA{255, 255, 255, 255} : ColorRGBA{16, 24, 40, 128};
            }
        }
        return pixels;
    }();
    return picture;
}

// A 32-bit image of the picture with pixels of its own: the raster is filled from a copy, as gamma
// correction works in place.
Image* LogoImage()
{
    Image* image = ImageCreate(kLogoWidth, kLogoHeight, 32);
    if (image == nullptr) {
        return nullptr;
    }
    if (ImageAllocatePixels(image) == nullptr) {
        ImageDestroy(image);
        return nullptr;
    }
    for (std::int32_t y = 0; y < kLogoHeight; ++y) {
        // Copied row by row, as the image's rows may be spaced wider than the picture's.
        std::memcpy(ImageRow(image, y), LogoPicture().data() + y * kLogoWidth, kLogoWidth * sizeof(ColorRGBA));
    }
    return image;
}

}  // namespace

Raster* LogoRasterCreate()
{
    if (logoRaster != nullptr) {
        return logoRaster;
    }
    if (Image* image = LogoImage()) {
        // The loader takes the image over and destroys it on success and failure alike, so it is
        // not freed here. After a failure the pointer stays null and a later call tries again.
        logoRaster = TextureRasterFromImage(image, kRasterTypeTexture);
    }
    return logoRaster;
}

void LogoRasterDestroy()
{
    if (logoRaster != nullptr) {
        RasterDestroy(logoRaster);
        // Reset so that the logo can be created again and a second destroy does nothing.
        logoRaster = nullptr;
    }
}

Raster* LogoRasterGet()
{
    return logoRaster;
}

}  // namespace ox
