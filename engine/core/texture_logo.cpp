#include "engine/core/texture_logo.h"

#include <array>
#include <cstdint>

#include "engine/core/image.h"
#include "engine/core/image_gamma.h"
#include "engine/core/image_raster.h"
#include "engine/core/image_resample.h"

namespace ox {

namespace {

constexpr std::int32_t kLogoWidth = 128;
constexpr std::int32_t kLogoHeight = 64;
constexpr std::int32_t kLogoStride = kLogoWidth * 4;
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
                const std::int32_t ringX = x < kLogoWidth / 2 ? x - kLogoWidth / 4 : x - 3 * kLogoWidth / 4;
                const std::int32_t ringY = y - kLogoHeight / 2;
                const std::int32_t distance = ringX * ringX + ringY * ringY;
                const bool ring = distance >= 14 * 14 && distance <= 20 * 20;
                pixels[static_cast<std::size_t>(y * kLogoWidth + x)] =
                    frame || ring ? ColorRGBA{255, 255, 255, 255} : ColorRGBA{16, 24, 40, 128};
            }
        }
        return pixels;
    }();
    return picture;
}

// A 32-bit image of the picture at the driver's size, with pixels of its own.
Image* LogoImageOfSize(Image* picture, std::int32_t width, std::int32_t height)
{
    if (width != picture->width || height != picture->height) {
        return ImageCreateResampled(picture, width, height);
    }
    Image* copy = ImageCreate(width, height, 32);
    if (copy == nullptr) {
        return nullptr;
    }
    if (ImageAllocatePixels(copy) == nullptr || ImageCopy(copy, picture) == nullptr) {
        ImageDestroy(copy);
        return nullptr;
    }
    return copy;
}

Raster* MakeLogoRaster(Image* picture)
{
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t depth = 0;
    std::int32_t creationFlags = 0;
    if (ImageFindRasterFormat(picture, kRasterTypeTexture, &width, &height, &depth, &creationFlags) == nullptr) {
        return nullptr;
    }
    Image* image = LogoImageOfSize(picture, width, height);
    if (image == nullptr) {
        return nullptr;
    }
    ImageGammaCorrect(image);
    Raster* raster = RasterCreate(width, height, depth, creationFlags);
    if (raster != nullptr && RasterSetFromImage(raster, image) == nullptr) {
        RasterDestroy(raster);
        raster = nullptr;
    }
    ImageDestroy(image);
    return raster;
}

}  // namespace

Raster* LogoRasterCreate()
{
    if (logoRaster != nullptr) {
        return logoRaster;
    }
    Image* picture = ImageCreate(kLogoWidth, kLogoHeight, 32);
    if (picture == nullptr) {
        return nullptr;
    }
    // The picture is lent to the image, never owned by it.
    picture->stride = kLogoStride;
    picture->pixels = const_cast<std::uint8_t*>(reinterpret_cast<const std::uint8_t*>(LogoPicture().data()));
    logoRaster = MakeLogoRaster(picture);
    picture->pixels = nullptr;
    ImageDestroy(picture);
    return logoRaster;
}

void LogoRasterDestroy()
{
    if (logoRaster != nullptr) {
        RasterDestroy(logoRaster);
        logoRaster = nullptr;
    }
}

Raster* LogoRasterGet()
{
    return logoRaster;
}

}  // namespace ox
