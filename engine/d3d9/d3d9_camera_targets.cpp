/*
 * Chooses the colour and depth surfaces a camera draws into and binds them on the device. A camera
 * whose raster has a swap chain follows its own window; the others first make the back buffer
 * match the main window, resetting the device when the size has changed, and then bind a camera
 * texture or the back buffer. A texture that cannot be a render target is drawn in the back
 * buffer, and copyToTexture remembers this until D3D9FinishCameraTexture has copied the picture.
 * Surfaces taken from a texture are references and are released here after use.
 */
#include "engine/core/camera.h"
#include "engine/core/raster.h"
#include "engine/d3d9/d3d9_bindings.h"
#include "engine/d3d9/d3d9_camera.h"
#include "engine/d3d9/d3d9_device_reset.h"
#include "engine/d3d9/d3d9_device_state.h"
#include "engine/d3d9/d3d9_native_raster.h"
#include "platform/win32/window.h"

namespace ox {

namespace {

D3D9DeviceState& device = d3d9Device;

constexpr LONG kMaximisedStyle = 0x1000000;

// Set when a camera texture the device cannot render into is drawn in the back buffer instead.
bool copyToTexture = false;

struct ClientSize {
    UINT width;
    UINT height;
};

// Fails for a missing, minimised or empty window, so that the device is not reset to a size of
// zero; the camera is then not bound at all.
bool ReadClientSize(ClientSize* size)
{
    RECT client{};
    if (device.window == nullptr || !GetClientRect(device.window, &client)) {
        return false;
    }
    WINDOWPLACEMENT placement{};
    // GetWindowPlacement needs the length filled in before the call.
    placement.length = sizeof(placement);
    if (GetWindowPlacement(device.window, &placement) && placement.showCmd == SW_SHOWMINIMIZED) {
        return false;
    }
    size->width = static_cast<UINT>(client.right - client.left);
    size->height = static_cast<UINT>(client.bottom - client.top);
    return size->width != 0 && size->height != 0;
}

HRESULT ResetWithBackBuffer(UINT width, UINT height)
{
    device.presentParameters.BackBufferWidth = width;
    device.presentParameters.BackBufferHeight = height;
    return device.device->Reset(&device.presentParameters);
}

// The restore takes the swap chain's surfaces again and runs the restore callback.
bool Restore()
{
    // The flag keeps the outcome for later: it stays set when the resources could not be restored.
    device.restorePending = !D3D9RestoreDefaultPoolResources();
    return !device.restorePending;
}

// The window goes back to the size the back buffer keeps.
void FitWindow(UINT width, UINT height)
{
    LONG style = GetWindowLongA(device.window, GWL_STYLE);
    if ((style & kMaximisedStyle) != 0) {
        style &= ~kMaximisedStyle;
        SetWindowLongA(device.window, GWL_STYLE, style);
    }
    // AdjustWindowRect grows the client rectangle by the borders, which makes left and top
    // negative, so the outer size is the difference of the edges and not right and bottom alone.
    RECT rect{0, 0, static_cast<LONG>(width), static_cast<LONG>(height)};
    AdjustWindowRect(&rect, static_cast<DWORD>(style), FALSE);
    SetWindowPos(device.window, nullptr, 0, 0, rect.right - rect.left, rect.bottom - rect.top,
                 SWP_NOMOVE | SWP_NOZORDER);
}

// A refused resize keeps the old size and makes the window fit it again.
bool Resize(ClientSize client)
{
    // Kept before the parameters are overwritten, since the fallback below needs them.
    const UINT oldWidth = device.presentParameters.BackBufferWidth;
    const UINT oldHeight = device.presentParameters.BackBufferHeight;
    const bool windowed = device.presentParameters.Windowed != FALSE;
    // A reset ends a scene an earlier camera of the frame began.
    device.sceneBegun = false;
    // Direct3D 9 refuses a Reset while default pool resources exist, so they go before each
    // attempt.
    D3D9ReleaseDefaultPoolResources();
    // The new size is written just for a windowed device that is not lost; otherwise the Reset
    // runs with the size already in the parameters.
    if (SUCCEEDED(device.device->TestCooperativeLevel()) && windowed) {
        device.presentParameters.BackBufferWidth = client.width;
        device.presentParameters.BackBufferHeight = client.height;
    }
    if (SUCCEEDED(device.device->Reset(&device.presentParameters))) {
        if (!Restore()) {
            return false;
        }
        // Recorded after the restore has succeeded, so the next bind finds equal sizes and skips
        // the resize. After a failed restore the sizes still differ and the next bind tries again.
        device.chosenMode.width = client.width;
        device.chosenMode.height = client.height;
        return true;
    }
    D3D9ReleaseDefaultPoolResources();
    // In full screen the first Reset already used the old size, so there is nothing to fall back
    // to. In a window the old size is also written back into the present parameters.
    if (!windowed || FAILED(ResetWithBackBuffer(oldWidth, oldHeight))) {
        return false;
    }
    FitWindow(oldWidth, oldHeight);
    return Restore();
}

// The surface of a camera texture's level 0 (or its cube face): a reference the caller releases.
IDirect3DSurface9* CameraTextureSurface(Raster* frameBuffer)
{
    return D3D9RasterLevelSurface(D3D9RasterData(D3D9TopRaster(frameBuffer)), 0);
}

bool IsRenderTarget(IDirect3DSurface9* surface)
{
    D3DSURFACE_DESC desc{};
    return SUCCEEDED(surface->GetDesc(&desc)) && (desc.Usage & D3DUSAGE_RENDERTARGET) != 0;
}

// A z-buffer raster holds its depth surface; any other depth raster gives its level 0.
void BindDepthRaster(Raster* depth)
{
    if (depth == nullptr) {
        D3D9SetDepthStencilSurface(nullptr);
        return;
    }
    const D3D9NativeRaster* data = D3D9RasterData(D3D9TopRaster(depth));
    // The z-buffer's surface belongs to the raster and is not released here, while the level
    // surface below is a new reference that is dropped once bound.
    if (depth->type == kRasterTypeZBuffer) {
        D3D9SetDepthStencilSurface(D3D9RasterSurface(data));
        return;
    }
    IDirect3DSurface9* surface = D3D9RasterLevelSurface(data, 0);
    D3D9SetDepthStencilSurface(surface);
    if (surface != nullptr) {
        surface->Release();
    }
}

void BindBackBuffer()
{
    D3D9SetRenderTarget(0, device.backBuffer);
    D3D9SetDepthStencilSurface(device.depthStencil);
}

// A camera drawing into another window follows that window's size.
int BindWindowTargets(Camera* camera)
{
    Raster* top = D3D9TopRaster(camera->frameBuffer);
    const HWND window = D3D9RasterData(top)->window;
    RECT rect{};
    // A window without an area cannot be drawn into; the bindings stay as they were and the caller
    // sees a failure.
    if (!GetClientRect(window, &rect) || rect.right - rect.left == 0 || rect.bottom - rect.top == 0) {
        return 0;
    }
    const std::int32_t width = rect.right - rect.left;
    const std::int32_t height = rect.bottom - rect.top;
    Raster* depth = camera->depthBuffer;
    if (width != camera->frameBuffer->width || height != camera->frameBuffer->height) {
        // Only a top raster gets a new swap chain; a sub-raster keeps the one of its parent. With
        // a 640 by 480 raster in an 800 by 600 window the call destroys both of the camera's
        // rasters and makes new ones, after which top and depth must not be used.
        if (camera->frameBuffer == top && !D3D9CameraWindowSwapChain(camera, window)) {
            return 0;
        }
    } else if (depth != nullptr && depth->parent == depth && (depth->width != width || depth->height != height)) {
        // Reached when the frame buffer fits the window but the depth raster does not. A depth
        // raster with another parent is left alone, and if the new one cannot be made the camera
        // draws without depth.
        RasterDestroy(depth);
        camera->depthBuffer = RasterCreate(width, height, 0, kRasterTypeZBuffer);
    }
    // Looked up again from the camera because the frame buffer may have been replaced above.
    D3D9SetRenderTarget(0, D3D9RasterSurface(D3D9RasterData(D3D9TopRaster(camera->frameBuffer))));
    BindDepthRaster(camera->depthBuffer);
    return 1;
}

}  // namespace

int D3D9CameraBindTargets(Camera* camera)
{
    // Checked before the main window's size, so a minimised main window does not stop a camera
    // that draws in another one.
    if (D3D9CameraRasterSwapChain(camera->frameBuffer) != nullptr) {
        return BindWindowTargets(camera);
    }
    ClientSize client{};
    if (!ReadClientSize(&client)) {
        return 0;
    }
    if ((client.width != device.chosenMode.width || client.height != device.chosenMode.height) && !Resize(client)) {
        return 0;
    }
    // Read after the possible resize, when the surfaces are those of the device after its reset.
    Raster* frameBuffer = camera->frameBuffer;
    if (frameBuffer == nullptr || frameBuffer->type != kRasterTypeCameraTexture) {
        BindBackBuffer();
        return 1;
    }
    IDirect3DSurface9* surface = CameraTextureSurface(frameBuffer);
    // A texture that gives no surface takes the same way as one that is not a render target: it is
    // drawn in the back buffer.
    if (surface != nullptr && IsRenderTarget(surface)) {
        D3D9SetRenderTarget(0, surface);
        BindDepthRaster(camera->depthBuffer);
    } else {
        copyToTexture = true;
        BindBackBuffer();
    }
    if (surface != nullptr) {
        surface->Release();
    }
    return 1;
}

bool D3D9CameraTextureNeedsCopy()
{
    return copyToTexture;
}

void D3D9CopyToCameraTexture(Raster* frameBuffer)
{
    IDirect3DSurface9* surface = CameraTextureSurface(frameBuffer);
    if (surface == nullptr) {
        return;
    }
    // The same rectangle serves as source and destination, because the viewport puts the picture
    // at the raster's offset in the back buffer too. Offset 16, 8 and size 256 by 128 give 16, 8,
    // 272, 136.
    const RECT rect{frameBuffer->offsetX, frameBuffer->offsetY, frameBuffer->offsetX + frameBuffer->width,
                    frameBuffer->offsetY + frameBuffer->height};
    const DWORD pointCaps = D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MAGFPOINT;
    const D3DTEXTUREFILTERTYPE filter =
        (device.caps.StretchRectFilterCaps & pointCaps) != 0 ? D3DTEXF_POINT : D3DTEXF_NONE;
    device.device->StretchRect(device.backBuffer, &rect, surface, &rect, filter);
    surface->Release();
}

void D3D9FinishCameraTexture(Raster* frameBuffer)
{
    // Clearing the flag after the copy keeps a later camera from copying a picture that is not its
    // own.
    if (copyToTexture && frameBuffer != nullptr && frameBuffer->type == kRasterTypeCameraTexture) {
        D3D9CopyToCameraTexture(frameBuffer);
        copyToTexture = false;
    }
}

}  // namespace ox
