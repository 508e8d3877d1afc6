/*
 * Converts colours and whole pixel blocks between images and rasters by calling the standard
 * functions, and builds rasters from image files on top of that. RasterRead loads an image, asks
 * which raster would hold it, resamples when the sizes differ, then creates and fills the raster.
 * RasterReadMasked skips the question and the resampling. In both, the image is only an
 * intermediate that is destroyed on success and on failure, leaving the caller with the raster
 * alone.
 */
#include "engine/core/image_raster.h"

#include "engine/core/image_formats.h"
#include "engine/core/image_resample.h"
#include "engine/core/standard_functions.h"

namespace ox {

namespace {

// Fills the raster from the image and destroys the image; the raster is destroyed when that fails.
Raster* CreateFromImage(Image* image, std::int32_t width, std::int32_t height, std::int32_t depth,
                        std::int32_t creationFlags)
{
    Raster* raster = RasterCreate(width, height, depth, creationFlags);
    if (raster != nullptr && RasterSetFromImage(raster, image) == nullptr) {
        RasterDestroy(raster);
        raster = nullptr;
    }
    // Reached on every path, even when no raster could be created, so callers must not use the
    // image afterwards.
    ImageDestroy(image);
    return raster;
}

}  // namespace

std::uint32_t ImageRGBAToPixel(const ColorRGBA* color, std::int32_t rasterFormat)
{
    // Starts at 0 so that the result is defined even if the call writes nothing.
    std::uint32_t pixel = 0;
    // The call takes its arguments through non-const pointers, so it gets a copy and the caller's
    // colour cannot change.
    ColorRGBA in = *color;
    StandardFunctionCall(kStandardRgbaToPixel, &pixel, &in, rasterFormat);
    return pixel;
}

ColorRGBA* ImagePixelToRGBA(ColorRGBA* color, std::uint32_t pixelValue, std::int32_t rasterFormat)
{
    StandardFunctionCall(kStandardPixelToRgba, color, &pixelValue, rasterFormat);
    return color;
}

Image* ImageSetFromRaster(Image* image, Raster* raster)
{
    if (StandardFunctionCall(kStandardImageFromRaster, image, raster, 0) == 0) {
        return nullptr;
    }
    // The flag is copied only after the transfer has succeeded, so a failed call does not mark the
    // image here.
    if ((raster->privateFlags & kRasterPrivateGammaCorrected) != 0) {
        image->flags |= kImageGammaCorrected;
    }
    return image;
}

Raster* RasterSetFromImage(Raster* raster, Image* image)
{
    if (StandardFunctionCall(kStandardRasterFromImage, raster, image, 0) == 0) {
        return nullptr;
    }
    if ((image->flags & kImageGammaCorrected) != 0) {
        raster->privateFlags |= kRasterPrivateGammaCorrected;
    }
    return raster;
}

Image* ImageFindRasterFormat(Image* image, std::int32_t rasterType, std::int32_t* width, std::int32_t* height,
                             std::int32_t* depth, std::int32_t* creationFlags)
{
    // A local raster without pixels that only receives the answer: size, depth, type and format.
    // It is its own parent, so following that pointer stays within this object.
    Raster description{};
    description.parent = &description;
    // On failure the four outputs are left as the caller set them.
    if (StandardFunctionCall(kStandardImageFindRasterFormat, &description, image, rasterType) == 0) {
        return nullptr;
    }
    *width = description.width;
    *height = description.height;
    *depth = description.depth;
    *creationFlags = description.type | (description.format << kRasterFormatShift);
    return image;
}

Raster* RasterRead(const char* fileName)
{
    Image* image = ImageRead(fileName);
    if (image == nullptr) {
        return nullptr;
    }
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t depth = 0;
    std::int32_t creationFlags = 0;
    if (ImageFindRasterFormat(image, kRasterTypeNormal, &width, &height, &depth, &creationFlags) == nullptr) {
        ImageDestroy(image);
        return nullptr;
    }
    // The raster must be filled from an image of its own size: if a 100 by 60 image is to go into
    // a 128 by 64 raster, it is stretched first.
    if (width != image->width || height != image->height) {
        Image* resampled = ImageCreateResampled(image, width, height);
        // The original is released before the result is checked, so the failure return below has
        // nothing left to free.
        ImageDestroy(image);
        if (resampled == nullptr) {
            return nullptr;
        }
        image = resampled;
    }
    // A resampled image is 32-bit whatever the file held, while depth and creationFlags are still
    // those chosen for the original.
    return CreateFromImage(image, width, height, depth, creationFlags);
}

Raster* RasterReadMasked(const char* fileName, const char* maskFileName)
{
    Image* image = ImageReadMasked(fileName, maskFileName);
    if (image == nullptr) {
        return nullptr;
    }
    // The raster takes the image's own size, and the zero depth and flags leave the format open.
    return CreateFromImage(image, image->width, image->height, 0, 0);
}

}  // namespace ox
