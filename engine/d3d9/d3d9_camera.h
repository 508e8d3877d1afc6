#pragma once
// Rendering a frame through a camera on the device: begin update, clear, end update and show
// raster, with the render targets they bind and the device resize when the application window
// changed size.

#include <cstdint>

#include "platform/d3d9/d3d9.h"

namespace ox {

struct Camera;
struct Raster;

// Standard function 1 (in: the camera): 1 when the scene is begun and the camera may render; 0 for
// a minimised or empty window or a lost device.
int D3D9BeginCameraUpdate(void* out, void* in, std::int32_t argument);
// Standard function 10 (in: the camera): 1; the scene stays begun.
int D3D9EndCameraUpdate(void* out, void* in, std::int32_t argument);
// Standard function 21 (out: the camera, in: the RGBA colour, argument: 1 frame buffer, 2 depth,
// 4 stencil): 0 for a minimised or empty window, else 1.
int D3D9ClearCamera(void* out, void* in, std::int32_t argument);
// Standard function 20 (out: the raster, argument bit 0: wait for the vertical retrace): ends the
// scene and presents; answers whether the present (or the reset after a lost device) succeeded.
int D3D9PresentRaster(void* out, void* in, std::int32_t argument);

// The camera between its begin and end update, or null.
Camera* D3D9GetRenderingCamera();

// Binds what the camera draws into; 0 when the frame cannot be drawn. A camera raster of another
// window follows that window's client size (0 for an empty window): the swap chain is made again
// when it changed, and the depth raster when only it is of another size. Otherwise the application
// window's client size is read (0 for a minimised or empty window) and the device's back buffer is
// resized to it when it changed; then a camera texture the device renders into is bound with the
// camera's depth raster, anything else is drawn in the back buffer with the swap chain's depth
// surface, and for a camera texture the copy-to-texture flag is set.
int D3D9CameraBindTargets(Camera* camera);
// A camera texture is being drawn in the back buffer and is copied into its texture.
bool D3D9CameraTextureNeedsCopy();
// Copies the frame buffer's rectangle of the back buffer into the camera texture's surface.
void D3D9CopyToCameraTexture(Raster* frameBuffer);
// End of the camera's update: the copy when the flag asks for it, then the flag is cleared.
void D3D9FinishCameraTexture(Raster* frameBuffer);

// Makes the camera's frame buffer a camera raster over an additional swap chain of another window,
// with a depth raster of the same size, after destroying the camera's rasters. 0 in full screen,
// for the application window, or when the swap chain cannot be made.
int D3D9CameraWindowSwapChain(Camera* camera, HWND window);
// The additional swap chain a camera raster draws through, or null (the device's back buffer).
IDirect3DSwapChain9* D3D9CameraRasterSwapChain(Raster* raster);

// The frame buffer's rectangle in its parent (or at the origin), depth 0 to 1.
void D3D9SetCameraViewport(const Raster* frameBuffer, bool atOrigin);

}  // namespace ox
