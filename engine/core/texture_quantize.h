#pragma once
// Palettised images for palettised texture rasters, made with the palette quantizer.

#include <cstdint>

#include "engine/core/image.h"

namespace ox {

struct PaletteQuantizer;

// A new image of the depth (4 or 8) with the palette's 2^depth entries and each pixel of the source
// matched to the quantizer's palette; null when memory fails.
Image* TextureMatchImage(const PaletteQuantizer* quantizer, const ColorRGBA* palette, const Image* source,
                         std::int32_t depth);

// The source requantised to 2^depth colours of its own, or null when the quantizer cannot start.
Image* TextureRequantizeImage(const Image* source, std::int32_t depth);

}  // namespace ox
