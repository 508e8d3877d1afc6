/*
 * Binds a camera's render targets, sets the viewport over its frame buffer and clears them with
 * one device call, depth going to 1. The binding comes first because it can resize the device or
 * replace the rasters of a camera that draws in its own window, so the frame buffer is looked at
 * after it. The clear flags depend on the kind of frame buffer. A camera texture that is drawn
 * through the back buffer gets the cleared area copied into it at the end.
 */
#include "engine/core/camera.h"
#include "engine/core/image.h"
#include "engine/core/raster.h"
#include "engine/d3d9/d3d9_camera.h"
#include "engine/d3d9/d3d9_device_services.h"
#include "engine/d3d9/d3d9_device_state.h"

namespace ox {

namespace {

constexpr std::int32_t kClearFrameBuffer = 0x1;
constexpr std::int32_t kClearDepthBuffer = 0x2;
constexpr std::int32_t kClearStencil = 0x4;

// Packs the colour as ARGB with alpha on top: alpha 0x80 and red 0xFF with no green or blue give
// 0x80FF0000.
D3DCOLOR ClearColour(const ColorRGBA* colour, std::int32_t flags)
{
    if ((flags & kClearFrameBuffer) == 0 || colour == nullptr) {
        return 0;
    }
    return static_cast<D3DCOLOR>(colour->alpha) << 24 | static_cast<D3DCOLOR>(colour->red) << 16 |
           static_cast<D3DCOLOR>(colour->green) << 8 | colour->blue;
}

// A stencil clear of a depth format without stencil would be refused by the device.
DWORD DeviceClearFlags(std::int32_t flags)
{
    const bool stencil = d3d9Device.depthHasStencil;
    DWORD result = (flags & kClearFrameBuffer) != 0 ? D3DCLEAR_TARGET : 0;
    // Clearing depth takes the stencil with it when the depth format has one, so the separate
    // stencil flag matters only without a depth clear.
    if ((flags & kClearDepthBuffer) != 0) {
        result |= D3DCLEAR_ZBUFFER | (stencil ? D3DCLEAR_STENCIL : 0);
    } else if ((flags & kClearStencil) != 0 && stencil) {
        result |= D3DCLEAR_STENCIL;
    }
    return result;
}

// A camera texture keeps the engine's flags, without depth and stencil when it has no depth raster.
DWORD CameraTextureClearFlags(const Camera* camera, std::int32_t flags)
{
    if (camera->depthBuffer == nullptr) {
        flags &= ~(kClearDepthBuffer | kClearStencil);
    }
    // The engine's bits 1, 2 and 4 equal the device's target, z-buffer and stencil bits, so
    // masking and a cast are enough.
    return static_cast<DWORD>(flags & (kClearFrameBuffer | kClearDepthBuffer | kClearStencil));
}

}  // namespace

int D3D9ClearCamera(void* out, void* in, std::int32_t argument)
{
    auto* camera = static_cast<Camera*>(out);
    if (camera == nullptr || d3d9Device.device == nullptr || !D3D9CameraBindTargets(camera)) {
        return 0;
    }
    const bool window = D3D9CameraRasterSwapChain(camera->frameBuffer) != nullptr;
    const bool cameraTexture = camera->frameBuffer != nullptr && camera->frameBuffer->type == kRasterTypeCameraTexture;
    // A window raster is the whole of its swap chain's back buffer.
    D3D9SetCameraViewport(camera->frameBuffer, window);
    DWORD flags = DeviceClearFlags(argument);
    if (window) {
        flags = static_cast<DWORD>(argument & (kClearFrameBuffer | kClearDepthBuffer | kClearStencil));
    } else if (cameraTexture) {
        flags = CameraTextureClearFlags(camera, argument);
    }
    // Flags can end up 0, for example for a stencil clear on a device without stencil; the camera
    // is still bound and the call succeeds.
    if (flags != 0) {
        d3d9Device.device->Clear(0, nullptr, flags, ClearColour(static_cast<const ColorRGBA*>(in), argument), 1.0f,
                                 D3D9GetClearStencilValue());
    }
    if (cameraTexture && D3D9CameraTextureNeedsCopy()) {
        D3D9CopyToCameraTexture(camera->frameBuffer);
    }
    return 1;
}

}  // namespace ox
