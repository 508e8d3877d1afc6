#pragma once

namespace ox {
struct Raster;
}

// A 16 × 16 texture raster holding the shell's built-in 32-bit picture: a pointer arrow, black outlined
// and white filled, on transparent ground, its tip in the top-left corner. Null when the engine cannot
// make it.
ox::Raster* ShellCreatePictureRaster();
