#pragma once

namespace ox {
struct Camera;
struct Image;
}  // namespace ox

// A camera's finished frame: shown in the main window, or copied into a new image.

// Shows the camera's frame-buffer raster in the main window (flags 0); the camera, or null when the
// engine refuses.
ox::Camera* ShellPresentFrame(ox::Camera* camera);

// A new 32-bit image of the frame-buffer raster's size holding its pixels; null when the camera has no
// frame-buffer raster or the image cannot be made or filled (nothing is kept then).
ox::Image* ShellGrabRasterImage(ox::Camera* camera);
