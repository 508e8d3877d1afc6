/*
 * Brings a lost Direct3D 9 device back into use. D3D9RestoreDevice asks the device for its state
 * and, when a reset is due, releases the default-pool resources, resets with the parameters kept
 * in d3d9Device and creates the resources again. D3D9RestoreDeviceAndBeginScene adds the scene on
 * top. The release has to come first, because Direct3D 9 refuses a reset while default-pool
 * resources are alive.
 */
#include "engine/d3d9/d3d9_device_reset.h"

#include "engine/core/free_list.h"
#include "engine/d3d9/d3d9_bindings.h"
#include "engine/d3d9/d3d9_device_state.h"
#include "engine/d3d9/d3d9_dynamic_vertex_buffers.h"
#include "engine/d3d9/d3d9_immediate_2d.h"
#include "engine/d3d9/d3d9_immediate_3d.h"
#include "engine/d3d9/d3d9_initial_state.h"
#include "engine/d3d9/d3d9_lights.h"
#include "engine/d3d9/d3d9_raster_restore.h"
#include "engine/d3d9/d3d9_result.h"
#include "engine/d3d9/d3d9_transforms.h"

namespace ox {

namespace {

D3D9DeviceState& device = d3d9Device;

void TakeSwapChainSurfaces()
{
    // GetBackBuffer and GetDepthStencilSurface add a reference, which is dropped at once: a
    // reference kept here would make the next Reset fail. The pointers are replaced after each
    // successful reset.
    if (SUCCEEDED(device.device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &device.backBuffer))) {
        device.backBuffer->Release();
    }
    if (SUCCEEDED(device.device->GetDepthStencilSurface(&device.depthStencil))) {
        device.depthStencil->Release();
    }
}

// A windowed reset refused because the desktop changed format is tried once more on the new format.
HRESULT ResetDevice()
{
    HRESULT result = device.device->Reset(&device.presentParameters);
    if (result != D3DERR_INVALIDCALL || !device.presentParameters.Windowed) {
        return result;
    }
    D3DDISPLAYMODE display{};
    if (FAILED(device.direct3d->GetAdapterDisplayMode(device.adapter, &display))) {
        return result;
    }
    // The chosen mode, its depth and the back buffer format change together, so later format
    // checks agree with the new desktop.
    device.chosenMode.format = display.Format;
    device.chosenDepth = D3D9FormatDepth(display.Format);
    device.presentParameters.BackBufferFormat = display.Format;
    return device.device->Reset(&device.presentParameters);
}

bool NeedsReset(HRESULT level)
{
    // A device that is still lost answers D3DERR_DEVICELOST, which matches neither case. With
    // restorePending set the device itself reports success, yet it is reset again because its
    // resources are incomplete.
    return level == D3DERR_DEVICENOTRESET || (device.restorePending && SUCCEEDED(level));
}

}  // namespace

void D3D9ReleaseDefaultPoolResources()
{
    D3D9ForgetBindings();
    D3D9TransformCacheReset();
    D3D9UnbindDeviceResources();
    // The caches were just forgotten, so the swap chain's surfaces are bound again and the other
    // targets cleared.
    D3D9SetRenderTarget(0, device.backBuffer);
    D3D9SetDepthStencilSurface(device.depthStencil);
    for (DWORD target = 1; target < static_cast<DWORD>(kD3D9CachedRenderTargets); ++target) {
        D3D9SetRenderTarget(target, nullptr);
    }
    D3D9Immediate2DClose();
    D3D9Immediate3DReleaseForReset();
    D3D9DynamicVertexBuffersRelease();
    D3D9NativeRasterReleaseDefaultPool();
    FreeListPurgeAll();
    if (device.releaseCallback != nullptr) {
        device.releaseCallback();
    }
}

int D3D9RestoreDefaultPoolResources()
{
    TakeSwapChainSurfaces();
    // The vertex buffers are tried only once the rasters are back; a failure in either skips the
    // states, lights and immediate modes.
    const bool restored = D3D9NativeRasterRestoreAll() && D3D9DynamicVertexBuffersRestore();
    if (restored) {
        D3D9RestoreRenderStates();
        D3D9RestoreLights();
        if (D3D9Immediate2DOpen()) {
            D3D9Immediate3DRestoreAfterReset();
        }
    }
    if (device.restoreCallback != nullptr) {
        device.restoreCallback();
    }
    return restored ? 1 : 0;
}

int D3D9RestoreDevice()
{
    if (device.device == nullptr) {
        return 0;
    }
    const HRESULT level = device.device->TestCooperativeLevel();
    if (!NeedsReset(level)) {
        // Reached without a reset: 1 for a working device, 0 for one that cannot be reset yet,
        // whose resources are left alone until a later call.
        return D3D9Succeeded(level);
    }
    // The reset ends any scene the device was in, so the frame begins it again.
    device.sceneBegun = false;
    D3D9ReleaseDefaultPoolResources();
    if (FAILED(ResetDevice())) {
        return 0;
    }
    device.restorePending = !D3D9RestoreDefaultPoolResources();
    return device.restorePending ? 0 : 1;
}

int D3D9RestoreDeviceAndBeginScene()
{
    if (!D3D9RestoreDevice()) {
        device.sceneBegun = false;
        return 0;
    }
    if (!device.sceneBegun) {
        if (FAILED(device.device->BeginScene())) {
            return 0;
        }
        device.sceneBegun = true;
    }
    return 1;
}

}  // namespace ox
