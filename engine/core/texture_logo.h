#pragma once
// The engine logo raster that cameras draw, built from a picture held in the program.

#include "engine/core/raster.h"

namespace ox {

// Nothing happens when it exists; null when the driver cannot make it.
Raster* LogoRasterCreate();
void LogoRasterDestroy();
// Null while none exists.
Raster* LogoRasterGet();

}  // namespace ox
