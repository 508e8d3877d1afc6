/*
 * Carries each raster on the restore list across a device reset in two walks.
 * D3D9NativeRasterReleaseDefaultPool runs first and drops the objects that would make the reset
 * fail; D3D9NativeRasterRestoreAll runs after it and rebuilds them by raster type. Between the
 * walks, data->object carries meaning: null marks something to make again, while a depth buffer's
 * pointer that is still set marks the shared device surface. Rasters whose parent is another
 * raster are skipped in both walks.
 */
#include "engine/d3d9/d3d9_raster_restore.h"

#include <algorithm>

#include "engine/d3d9/d3d9_device_state.h"
#include "engine/d3d9/d3d9_native_raster.h"
#include "engine/d3d9/d3d9_pixel_formats.h"
#include "engine/d3d9/d3d9_raster_create.h"
#include "engine/d3d9/d3d9_raster_format_choice.h"
#include "platform/win32/window.h"

namespace ox {

namespace {

bool DepthTexture(const D3D9NativeRaster* data)
{
    return D3D9IsDepthFormat(data->d3dFormat);
}

// Clearing the pointer matters as much as the release: the restore tests it for null to decide
// what to create.
void Release(D3D9NativeRaster* data)
{
    if (data->object != nullptr) {
        data->object->Release();
        data->object = nullptr;
    }
}

// Only depth textures are created again here, as the release walk leaves other textures' objects
// in place. Palettes are device state, not part of the texture, so their entries are sent again
// for any texture that has one.
bool RestoreTexture(Raster* raster, D3D9NativeRaster* data)
{
    if (DepthTexture(data) && data->object == nullptr) {
        // Direct3D does not allow depth-stencil usage in the managed pool, so this texture lives
        // in the default pool and has to be remade. It has one level.
        IDirect3DTexture9* texture = nullptr;
        if (FAILED(d3d9Device.device->CreateTexture(static_cast<UINT>(raster->width), static_cast<UINT>(raster->height),
                                                    1, D3DUSAGE_DEPTHSTENCIL, data->d3dFormat, D3DPOOL_DEFAULT,
                                                    &texture, nullptr))) {
            return false;
        }
        data->object = texture;
    }
    if (data->palette != nullptr) {
        return SUCCEEDED(d3d9Device.device->SetPaletteEntries(data->palette->number, data->palette->entries));
    }
    return true;
}

bool RestoreZBuffer(Raster* raster, D3D9NativeRaster* data)
{
    // The release walk nulls every depth buffer but the shared one, so a pointer still set here is
    // the old device surface. It serves only as a mark and is replaced without being used or
    // released.
    if (data->object != nullptr) {
        // The shared default surface: the device's new one, at the window's size.
        D3D9ClientSize(&raster->width, &raster->height);
        data->object = d3d9Device.depthStencil;
        data->d3dFormat = d3d9Device.presentParameters.AutoDepthStencilFormat;
        return true;
    }
    // A raster with its own surface gets a newly chosen format, not the one it had before. The
    // multisample settings are the device's, since a depth surface must match the render target it
    // is used with, and a zero width or height becomes 1.
    const D3DFORMAT format = D3D9ChooseDepthStencilFormat();
    IDirect3DSurface9* surface = nullptr;
    if (FAILED(d3d9Device.device->CreateDepthStencilSurface(
            static_cast<UINT>(std::max(raster->width, 1)), static_cast<UINT>(std::max(raster->height, 1)), format,
            d3d9Device.presentParameters.MultiSampleType, d3d9Device.presentParameters.MultiSampleQuality, FALSE,
            &surface, nullptr))) {
        return false;
    }
    data->object = surface;
    data->d3dFormat = format;
    return true;
}

// Makes the raster describe the back buffer's format. Only the pixel bits of raster->format are
// replaced: an engineWord of 0x0600 gives 6 there, and the bits outside the mask stay. A format
// with no info entry gets pixel bits 0 and no alpha.
void TakeBackBufferFormat(Raster* raster, D3D9NativeRaster* data, D3DFORMAT format)
{
    const D3D9FormatInfo* info = D3D9GetFormatInfo(format);
    raster->depth = D3D9FormatDepth(format);
    raster->format = static_cast<std::uint8_t>((raster->format & ~kRasterFormatPixelMask) |
                                               (((info != nullptr ? info->engineWord : 0) >> 8) & 0x0F));
    data->d3dFormat = format;
    data->hasAlpha = info != nullptr ? info->alpha : 0;
}

// A camera without a window of its own draws to the device's back buffer, so only its size and
// format are brought up to date. One with a window gets a new swap chain, whose back buffer
// becomes its object.
bool RestoreCamera(Raster* raster, D3D9NativeRaster* data)
{
    const D3DPRESENT_PARAMETERS& parameters = d3d9Device.presentParameters;
    if (data->window == nullptr) {
        const UINT modeWidth = d3d9Device.chosenMode.width;
        const UINT modeHeight = d3d9Device.chosenMode.height;
        // Keeps the raster's share of the chosen mode when the back buffer has another size: 320
        // wide in a 640 mode with a 1280 back buffer becomes 320 * 1280 / 640 = 640. Multiplying
        // first keeps the integer division from losing the fraction, and the mode tests prevent a
        // division by zero.
        if (static_cast<UINT>(raster->width) != parameters.BackBufferWidth && modeWidth != 0 && modeHeight != 0) {
            raster->width =
                static_cast<std::int32_t>(static_cast<UINT>(raster->width) * parameters.BackBufferWidth / modeWidth);
            raster->height =
                static_cast<std::int32_t>(static_cast<UINT>(raster->height) * parameters.BackBufferHeight / modeHeight);
        }
        TakeBackBufferFormat(raster, data, parameters.BackBufferFormat);
        return true;
    }
    D3DPRESENT_PARAMETERS own = parameters;
    RECT client{};
    const bool sized = GetClientRect(data->window, &client);
    // Zero asks Direct3D to take that dimension from the window's client area. An empty or
    // unreadable client area gets 1 instead, so a client area of 800 by 0 gives 0 and 1.
    own.BackBufferWidth = sized && client.right - client.left != 0 ? 0 : 1;
    own.BackBufferHeight = sized && client.bottom - client.top != 0 ? 0 : 1;
    own.hDeviceWindow = data->window;
    // A chain can still be held here when the release walk did not run just before, so it is
    // dropped before its replacement is made.
    if (data->swapChain != nullptr) {
        data->swapChain->Release();
        data->swapChain = nullptr;
    }
    IDirect3DSwapChain9* chain = nullptr;
    if (FAILED(d3d9Device.device->CreateAdditionalSwapChain(&own, &chain))) {
        return false;
    }
    data->swapChain = chain;
    IDirect3DSurface9* backBuffer = nullptr;
    if (FAILED(chain->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &backBuffer))) {
        return false;
    }
    // The chain keeps its back buffer alive, so the reference from GetBackBuffer is given back at
    // once. data->object is then a borrowed pointer, valid only while data->swapChain lives, and
    // must not be released by itself.
    backBuffer->Release();
    data->object = backBuffer;
    D3DSURFACE_DESC desc{};
    backBuffer->GetDesc(&desc);
    data->d3dFormat = desc.Format;
    return true;
}

// Tries the raster's own format first, then the back buffer's. Running out of video memory ends
// the attempt at once, without trying the second format.
bool RestoreCameraTexture(Raster* raster, D3D9NativeRaster* data)
{
    if (data->object != nullptr) {
        return true;
    }
    HRESULT result = D3D9CreateCameraTexture(raster, data->d3dFormat, true);
    if (result == D3DERR_OUTOFVIDEOMEMORY) {
        return false;
    }
    if (FAILED(result)) {
        result = D3D9CreateCameraTexture(raster, D3D9BackBufferFormat(), false);
        if (FAILED(result)) {
            return false;
        }
        // The fallback texture differs from what the raster described, so depth, pixel format and
        // alpha are rewritten to match it.
        TakeBackBufferFormat(raster, data, D3D9BackBufferFormat());
    }
    return true;
}

}  // namespace

// Must run before the device's Reset, which fails while default-pool objects are still held.
void D3D9NativeRasterReleaseDefaultPool()
{
    for (D3D9RestoreEntry* entry = D3D9RestoreListFirst(); entry != nullptr; entry = entry->next) {
        Raster* raster = entry->raster;
        if (raster->parent != raster) {
            continue;
        }
        D3D9NativeRaster* data = D3D9RasterData(raster);
        switch (raster->type) {
        case kRasterTypeNormal:
        case kRasterTypeTexture:
            if (DepthTexture(data)) {
                Release(data);
            }
            break;
        case kRasterTypeZBuffer:
            // The shared surface belongs to the device state and is not released here. Its pointer
            // is kept on purpose, as RestoreZBuffer recognises the shared case by it.
            if (data->object != d3d9Device.depthStencil) {
                Release(data);
            }
            break;
        case kRasterTypeCamera:
            // The window stays, so that the restore makes its chain again.
            if (data->swapChain != nullptr) {
                // Releasing the chain also ends the back buffer that data->object borrows, so that
                // pointer is cleared without a Release of its own.
                data->swapChain->Release();
                data->swapChain = nullptr;
                data->object = nullptr;
            }
            break;
        case kRasterTypeCameraTexture:
            Release(data);
            break;
        default:
            break;
        }
    }
}

// Runs after a successful Reset, once d3d9Device holds the new depth surface and present
// parameters, which the helpers read.
int D3D9NativeRasterRestoreAll()
{
    int result = 1;
    for (D3D9RestoreEntry* entry = D3D9RestoreListFirst(); entry != nullptr; entry = entry->next) {
        Raster* raster = entry->raster;
        if (raster->parent != raster) {
            continue;
        }
        D3D9NativeRaster* data = D3D9RasterData(raster);
        bool restored = true;
        switch (raster->type) {
        case kRasterTypeNormal:
        case kRasterTypeTexture:
            restored = RestoreTexture(raster, data);
            break;
        case kRasterTypeZBuffer:
            restored = RestoreZBuffer(raster, data);
            break;
        case kRasterTypeCamera:
            restored = RestoreCamera(raster, data);
            break;
        case kRasterTypeCameraTexture:
            restored = RestoreCameraTexture(raster, data);
            break;
        default:
            break;
        }
        // A failure is remembered but does not stop the walk, so one raster that cannot be made
        // does not keep the later ones from being restored.
        if (!restored) {
            result = 0;
        }
    }
    return result;
}

}  // namespace ox
