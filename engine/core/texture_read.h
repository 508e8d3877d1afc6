#pragma once
// The texture module's default finder, loader and mip-level functions: textures read from image
// files along the image search path, mip levels from one file per level or generated.

#include <cstddef>
#include <cstdint>

#include "engine/core/texture.h"

namespace ox {

struct ColorRGBA;

// The name and mask buffers the loader hands to the mip-level name function.
constexpr std::size_t kTextureNameBufferSize = 256;

// The current dictionary's texture of the name; null without a current dictionary.
Texture* TextureFindDefault(const char* name);
Texture* TextureReadDefault(const char* name, const char* mask);
// The image file of the name with its mask applied, resampled (and requantised) to the size the
// driver asks for when the caller gave none. Width, height and depth are in and out.
Image* TextureReadImage(const char* name, const char* mask, std::int32_t creationFlags, std::int32_t* width,
                        std::int32_t* height, std::int32_t* depth, std::int32_t* rasterFlags);
Texture* TextureReadMipmapped(const char* name, const char* mask);
// A texture raster for the image, which it takes over: the raster the driver chooses for the
// creation flags, the image resampled (and requantised) to its size, matched to its palette,
// gamma-corrected and put into it. Null, the image destroyed, when any step fails.
Raster* TextureRasterFromImage(Image* image, std::int32_t creationFlags);
// Levels 1 to 15 append "m" and the level as one lower-case hexadecimal digit.
int TextureMipmapNameDefault(char* name, char* mask, std::uint8_t level, std::int32_t creationFlags);
Raster* TextureGenerateMipmapsDefault(Raster* raster, Image* image);
// One palette of 2^depth entries for all images; images not already of it are replaced by images
// of that depth matched to it (destroyed unless it is the image to keep). 1, or 0 on failure.
int TextureQuantizeLevels(ColorRGBA* palette, Image* keep, Image** images, std::int32_t count, std::int32_t depth);

}  // namespace ox
