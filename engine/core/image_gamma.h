#pragma once
// Gamma correction of images through two 256-entry byte tables.

#include <cstdint>

#include "engine/core/image.h"

namespace ox {

// Rebuilds both tables for the gamma value; returns 1, or 0 while the module is not open.
int ImageSetGamma(float gamma);
float ImageGetGamma();

// Palette (depths 4, 8) or pixels (32) through the gamma table; alpha stays. Sets the gamma flag,
// also on an image that had it already.
Image* ImageGammaCorrect(Image* image);
// Red, green and blue of count 32-bit pixels through one table; alpha copied.
void ImageGammaCorrectPixels(ColorRGBA* destination, const ColorRGBA* source, std::int32_t count);
void ImageInverseGammaCorrectPixels(ColorRGBA* destination, const ColorRGBA* source, std::int32_t count);
ColorRGBA* ImageGammaCorrectColor(ColorRGBA* color);

}  // namespace ox
