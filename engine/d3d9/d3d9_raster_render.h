#pragma once
// Drawing a raster into the current raster context: a textured screen quad into camera targets, a
// surface copy everywhere else.

#include <cstdint>

namespace ox {

// Standard functions 17 (raster, position {x, y}, -): alpha blended; 18 (raster, rectangle
// {x, y, width, height}, -): scaled; 19 (raster, position, -): without blending.
int D3D9NativeRasterRender(void* out, void* in, std::int32_t argument);
int D3D9NativeRasterRenderScaled(void* out, void* in, std::int32_t argument);
int D3D9NativeRasterRenderFast(void* out, void* in, std::int32_t argument);

}  // namespace ox
