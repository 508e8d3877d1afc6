#pragma once
// Stands in for what the camera logo needs of the raster and texture modules until it is wired to
// them: a frame buffer's size and offset in its parent, and the engine logo raster. Nothing is
// installed at first: the logo is then not drawn.

#include <cstdint>

namespace ox {

struct Raster;

struct CameraRasterAccess {
    std::int32_t (*width)(const Raster* raster);
    std::int32_t (*height)(const Raster* raster);
    void (*offset)(const Raster* raster, std::int16_t* x, std::int16_t* y);
    Raster* (*logoRaster)();
};

// Null removes the installed access.
void CameraSetRasterAccess(const CameraRasterAccess* access);
const CameraRasterAccess* CameraGetRasterAccess();

}  // namespace ox
