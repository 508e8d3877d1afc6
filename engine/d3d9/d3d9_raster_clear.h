#pragma once
// Filling a rectangle of the current raster context with a pixel value.

#include <cstdint>

namespace ox {

// Standard function 13 (-, rectangle {x, y, width, height}, pixel value).
int D3D9NativeRasterClearRect(void* out, void* in, std::int32_t pixelValue);
// Standard function 14 (-, -, pixel value): the whole context.
int D3D9NativeRasterClear(void* out, void* in, std::int32_t pixelValue);

}  // namespace ox
