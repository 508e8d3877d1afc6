#pragma once
// The stack of raster contexts that 2D raster drawing targets, and the drawing calls on the top one.

#include <cstdint>

#include "engine/core/raster.h"

namespace ox {

// Makes the raster the driver's drawing target and pushes it; null when the driver refuses or nine
// rasters are pushed already.
Raster* RasterPushContext(Raster* raster);
// Pops the top raster and re-targets the driver at the one below; null with nothing pushed, or
// when the driver refuses the new target.
Raster* RasterPopContext();
// The bottom raster when nothing is pushed.
Raster* RasterGetCurrentContext();

// Pixel values are in the context raster's own format. Every call here needs a pushed context
// (error 21 otherwise): the bottom raster has no driver data to draw into.
int RasterClear(std::uint32_t pixelValue);
int RasterClearRect(const RasterRect* rect, std::uint32_t pixelValue);
Raster* RasterRender(Raster* raster, std::int32_t x, std::int32_t y);
Raster* RasterRenderFast(Raster* raster, std::int32_t x, std::int32_t y);
Raster* RasterRenderScaled(Raster* raster, const RasterRect* rect);

// Advances the resources arena's frame, then presents.
Raster* RasterShowRaster(Raster* raster, void* windowHandle, std::int32_t flags);

}  // namespace ox
