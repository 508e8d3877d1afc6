#pragma once
// Resizing images with an area (box) filter.

#include <cstdint>

#include "engine/core/image.h"

namespace ox {

// Both 32-bit: every destination pixel averages the source area it covers, edge pixels of the area
// by the fraction covered. The source's gamma flag is carried over.
Image* ImageResample(Image* destination, const Image* source);
// A new 32-bit image of that size resampled from the image, whatever its depth.
Image* ImageCreateResampled(const Image* image, std::int32_t width, std::int32_t height);

}  // namespace ox
