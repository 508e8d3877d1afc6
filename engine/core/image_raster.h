#pragma once
// Exchanging pixels between images and rasters through the driver, and reading rasters from image
// files.

#include <cstdint>

#include "engine/core/image.h"
#include "engine/core/raster.h"

namespace ox {

// The pixel value of the colour in the raster format (the format word, format byte in bits 8-15).
std::uint32_t ImageRGBAToPixel(const ColorRGBA* color, std::int32_t rasterFormat);
ColorRGBA* ImagePixelToRGBA(ColorRGBA* color, std::uint32_t pixelValue, std::int32_t rasterFormat);

// The gamma flag travels with the pixels both ways.
Image* ImageSetFromRaster(Image* image, Raster* raster);
Raster* RasterSetFromImage(Raster* raster, Image* image);

// The raster the driver would use to hold the image; the creation flags are ready for RasterCreate.
Image* ImageFindRasterFormat(Image* image, std::int32_t rasterType, std::int32_t* width, std::int32_t* height,
                             std::int32_t* depth, std::int32_t* creationFlags);

// A raster in the driver's format for the image file, resampled to the size the driver wants.
Raster* RasterRead(const char* fileName);
// A raster in the driver's default format of the image with the mask file's brightness as alpha.
Raster* RasterReadMasked(const char* fileName, const char* maskFileName);

}  // namespace ox
