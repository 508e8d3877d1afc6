#pragma once
// The image chunk (type 24): a struct chunk with width, height, depth and stride, then the rows as
// they lie in memory and, for palettised images, the palette.

#include <cstdint>

#include "engine/core/image.h"
#include "engine/core/stream.h"

namespace ox {

// The chunk body's size.
std::uint32_t ImageStreamGetSize(const Image* image);
const Image* ImageStreamWrite(const Image* image, Stream* stream);
// Reads the body of an image chunk whose header the caller has consumed. Sizes, depths and strides
// that do not describe a whole image are refused before anything is allocated; struct bytes beyond
// the four fields are skipped. The pixel block grows as the data arrives, so a chunk too short for
// the image it claims fails without the image's whole allocation.
Image* ImageStreamRead(Stream* stream);

}  // namespace ox
