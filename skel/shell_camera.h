#pragma once

#include "skel/shell_events.h"

#include <cstdint>

namespace ox {
struct Camera;
}

// The shell's camera: an engine camera on its own frame, drawing into a camera raster (the back
// buffer) with, when asked, a depth raster of the same size.

// The camera, or null (nothing kept) when the engine refuses its frame or depth raster. A refused
// colour raster means the screen cannot hold the game: the program ends with exit code 666.
ox::Camera* ShellCreateCamera(std::int32_t width, std::int32_t height, bool withDepth);

// Detaches and destroys the frame, destroys both rasters and the camera; 0 for no camera, else 1.
int ShellDestroyCamera(ox::Camera* camera);

// Sizes the camera's rasters to the rectangle (the colour raster's own size without one; the
// video mode's size in full screen) and sets its view window from the size, the view-window extent
// and the aspect ratio. Nothing happens for a size below 1.
void ShellResizeCamera(ox::Camera* camera, const SShellRect* rectangle, float viewWindow, float aspect);
