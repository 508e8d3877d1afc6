#pragma once

#include <cstdint>

namespace ox::testing {

// The image raster-format query of a fake driver: the image's own size and depth, so that rasters the
// engine makes at start (the logo) have a real size.
int AnswerImageRasterFormat(void* description, void* image, std::int32_t rasterType);

}  // namespace ox::testing
