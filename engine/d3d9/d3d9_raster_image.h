#pragma once
// Images into rasters and back, for every format the driver reads and writes, and the raster an
// image is best kept in.

#include <cstdint>

#include "engine/core/image.h"
#include "engine/core/raster.h"

namespace ox {

// Standard function 6 (image of the raster's size, raster, -).
int D3D9ImageFromRaster(void* out, void* in, std::int32_t argument);
// Standard function 7 (raster, image, -).
int D3D9RasterFromImage(void* out, void* in, std::int32_t argument);
// Standard function 9 (raster description, image, creation flags).
int D3D9NativeImageFindRasterFormat(void* out, void* in, std::int32_t creationFlags);

// Makes the raster's device object again in the driver's best true-colour format for its alpha,
// with its pixels; 0 when the raster cannot be read or made again.
int D3D9RasterConvertToTrueColour(Raster* raster);

// The format word that holds the image's pixels and alpha best on this device.
std::int32_t D3D9ImageBestRasterFormat(const Image* image);
// False, with the engine's error, for a size, depth, stride or palette that cannot describe real
// pixels (images come from files).
bool D3D9ImageIsSound(const Image* image);

}  // namespace ox
