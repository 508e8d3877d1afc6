/*
 * Gives a camera a swap chain of its own for a window other than the device's main one. The
 * camera's two rasters are destroyed and replaced by a raster that stands for the chain's back
 * buffer and a z-buffer of the same size. The old rasters go before the chain is created, so a
 * failure after that point leaves the camera without either. The chain and window stored in the
 * top raster are how the binding code later recognises such a camera.
 */
#include "engine/core/camera.h"
#include "engine/core/raster.h"
#include "engine/d3d9/d3d9_camera.h"
#include "engine/d3d9/d3d9_device_state.h"
#include "engine/d3d9/d3d9_native_raster.h"
#include "engine/d3d9/d3d9_pixel_formats.h"
#include "platform/win32/window.h"

namespace ox {

namespace {

D3D9DeviceState& device = d3d9Device;

void DestroyCameraRasters(Camera* camera)
{
    if (camera->frameBuffer != nullptr) {
        RasterDestroy(camera->frameBuffer);
        camera->frameBuffer = nullptr;
    }
    if (camera->depthBuffer != nullptr) {
        RasterDestroy(camera->depthBuffer);
        camera->depthBuffer = nullptr;
    }
}

// A camera raster without pixels of its own, described by the swap chain's back buffer.
Raster* MakeWindowRaster(IDirect3DSwapChain9* chain, IDirect3DSurface9* backBuffer, HWND window)
{
    D3DSURFACE_DESC desc{};
    backBuffer->GetDesc(&desc);
    Raster* raster = RasterCreate(static_cast<std::int32_t>(desc.Width), static_cast<std::int32_t>(desc.Height), 0,
                                  kRasterTypeCamera | kRasterFlagDontAllocate);
    if (raster == nullptr) {
        return nullptr;
    }
    // A format missing from the driver's table gives an engine format of 0 and no alpha.
    const D3D9FormatInfo* info = D3D9GetFormatInfo(desc.Format);
    raster->depth = D3D9FormatDepth(desc.Format);
    raster->format = static_cast<std::uint8_t>(((info != nullptr ? info->engineWord : 0) >> kRasterFormatShift) &
                                               kRasterFormatPixelMask);
    D3D9NativeRaster* data = D3D9RasterData(raster);
    data->object = backBuffer;
    data->cube = 0;
    data->mip = 0;
    data->d3dFormat = desc.Format;
    data->hasAlpha = info != nullptr ? info->alpha : 0;
    // The reference from CreateAdditionalSwapChain passes to the raster here; it is released by
    // the caller only when no raster was made.
    data->swapChain = chain;
    data->window = window;
    return raster;
}

}  // namespace

IDirect3DSwapChain9* D3D9CameraRasterSwapChain(Raster* raster)
{
    // The chain is stored in the top raster, so a sub-raster of a window finds it as well.
    return raster != nullptr ? D3D9RasterData(D3D9TopRaster(raster))->swapChain : nullptr;
}

int D3D9CameraWindowSwapChain(Camera* camera, HWND window)
{
    // Tested before anything is destroyed: a call refused here leaves the camera's rasters as they
    // were.
    if (!device.presentParameters.Windowed || window == nullptr || window == device.window) {
        return 0;
    }
    DestroyCameraRasters(camera);
    D3DPRESENT_PARAMETERS own = device.presentParameters;
    RECT client{};
    GetClientRect(window, &client);
    // 0 takes the window's size; a window without width or height still gets a back buffer.
    own.BackBufferWidth = client.right - client.left == 0 ? 1 : 0;
    own.BackBufferHeight = client.bottom - client.top == 0 ? 1 : 0;
    own.hDeviceWindow = window;
    // The chain needs no depth surface, as the camera gets its own z-buffer raster below.
    own.EnableAutoDepthStencil = FALSE;
    IDirect3DSwapChain9* chain = nullptr;
    if (FAILED(device.device->CreateAdditionalSwapChain(&own, &chain))) {
        return 0;
    }
    IDirect3DSurface9* backBuffer = nullptr;
    if (FAILED(chain->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &backBuffer))) {
        chain->Release();
        return 0;
    }
    Raster* raster = MakeWindowRaster(chain, backBuffer, window);
    // The raster holds the back buffer through its swap chain.
    backBuffer->Release();
    if (raster == nullptr) {
        chain->Release();
        return 0;
    }
    camera->frameBuffer = raster;
    // Sized from the raster, which has the back buffer's real size, and not from the parameters,
    // which may hold 0.
    camera->depthBuffer = RasterCreate(raster->width, raster->height, 0, kRasterTypeZBuffer);
    return 1;
}

}  // namespace ox
