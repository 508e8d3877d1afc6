/*
 * Builds the arrow in two stages: the character table is painted into a temporary 32-bit image,
 * which is then converted to a texture raster in the format the engine finds for it. The image is
 * destroyed on every path; a raster that is returned belongs to the caller.
 */
#include "skel/shell_picture_raster.h"

#include "engine/core/image.h"
#include "engine/core/image_raster.h"
#include "engine/core/raster.h"

#include <cstdint>

namespace {

constexpr std::int32_t kSide = 16;

// One text row a pixel row, top first: 'X' black, 'o' white, '.' transparent.
constexpr const char* kPicture[kSide] = {
    "X...............", "XX..............", "XoX.............", "XooX............",
    "XoooX...........", "XooooX..........", "XoooooX.........", "XooooooX........",
    "XoooooooX.......", "XooooooooX......", "XoooooXXXXX.....", "XooXooX.........",
    "XoX.XooX........", "XX..XooX........", "X....XooX.......", ".....XXX........",
};

ox::ColorRGBA ColourOf(char pixel)
{
    switch (pixel) {
    case 'X':
        return ox::ColorRGBA{0, 0, 0, 255};
    case 'o':
        return ox::ColorRGBA{255, 255, 255, 255};
    default:
        return ox::ColorRGBA{0, 0, 0, 0};
    }
}

ox::Image* MakePicture()
{
    ox::Image* image = ox::ImageCreate(kSide, kSide, 32);
    if (!image) {
        return nullptr;
    }
    // Creating the image does not give it pixels; if they cannot be had, the bare image must be
    // freed here.
    if (!ox::ImageAllocatePixels(image)) {
        ox::ImageDestroy(image);
        return nullptr;
    }
    for (std::int32_t y = 0; y < kSide; ++y) {
        // The row address is asked for each time, so the code does not assume that rows lie
        // exactly 16 × 4 = 64 bytes apart.
        auto* row = reinterpret_cast<ox::ColorRGBA*>(ox::ImageRow(image, y));
        for (std::int32_t x = 0; x < kSide; ++x) {
            row[x] = ColourOf(kPicture[y][x]);
        }
    }
    return image;
}

}  // namespace

ox::Raster* ShellCreatePictureRaster()
{
    ox::Image* image = MakePicture();
    if (!image) {
        return nullptr;
    }
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t depth = 0;
    std::int32_t flags = 0;
    ox::Raster* raster = nullptr;
    if (ox::ImageFindRasterFormat(image, ox::kRasterTypeTexture, &width, &height, &depth, &flags)) {
        raster = ox::RasterCreate(width, height, depth, flags);
    }
    // A raster that could not be filled is destroyed, so the caller gets null rather than one
    // without the picture.
    if (raster && !ox::RasterSetFromImage(raster, image)) {
        ox::RasterDestroy(raster);
        raster = nullptr;
    }
    ox::ImageDestroy(image);
    return raster;
}
