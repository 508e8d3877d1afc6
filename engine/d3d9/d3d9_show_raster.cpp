/*
 * Ends the frame and shows it. Any open scene is closed, the presentation interval is brought in
 * line with the caller's flag, and then the raster's own swap chain or, without one, the device is
 * presented. A lost device goes to D3D9RestoreDevice, whose answer replaces the failed present's.
 * The dynamic vertex buffers rotate last, whether or not the present succeeded.
 */
#include "engine/d3d9/d3d9_camera.h"
#include "engine/d3d9/d3d9_device_reset.h"
#include "engine/d3d9/d3d9_device_state.h"
#include "engine/d3d9/d3d9_dynamic_vertex_buffers.h"
#include "engine/d3d9/d3d9_result.h"

namespace ox {

namespace {

D3D9DeviceState& device = d3d9Device;

constexpr std::int32_t kShowWaitForRetrace = 0x1;

// The presentation interval follows the caller's wish; a change needs a reset.
void FollowRetraceWish(std::int32_t flags)
{
    UINT& interval = device.presentParameters.PresentationInterval;
    const bool wait = (flags & kShowWaitForRetrace) != 0;
    // Only the immediate and one-retrace intervals are swapped for each other; any other interval
    // already set is kept.
    UINT wanted = interval;
    if (wait && interval == D3DPRESENT_INTERVAL_IMMEDIATE) {
        wanted = D3DPRESENT_INTERVAL_ONE;
    } else if (!wait && interval == D3DPRESENT_INTERVAL_ONE) {
        wanted = D3DPRESENT_INTERVAL_IMMEDIATE;
    }
    if (wanted == interval) {
        return;
    }
    interval = wanted;
    // Reset fails while default-pool resources are held, so they go first and come back only after
    // it succeeds. An incomplete restore is noted in restorePending.
    D3D9ReleaseDefaultPoolResources();
    if (SUCCEEDED(device.device->Reset(&device.presentParameters))) {
        device.restorePending = !D3D9RestoreDefaultPoolResources();
    }
}

}  // namespace

int D3D9PresentRaster(void* out, void*, std::int32_t argument)
{
    if (device.device == nullptr) {
        return 0;
    }
    // The scene must end before the present, and before the reset that a changed interval may
    // cause.
    if (device.sceneBegun) {
        device.device->EndScene();
        device.sceneBegun = false;
    }
    FollowRetraceWish(argument);
    IDirect3DSwapChain9* chain = D3D9CameraRasterSwapChain(static_cast<Raster*>(out));
    const HRESULT presented = chain != nullptr ? chain->Present(nullptr, nullptr, nullptr, nullptr, 0)
                                               : device.device->Present(nullptr, nullptr, nullptr, nullptr);
    int shown = D3D9Succeeded(presented);
    if (presented == D3DERR_DEVICELOST) {
        // A lost device is reset here when it can be; until then presents keep failing.
        shown = D3D9RestoreDevice();
    }
    D3D9DynamicVertexBuffersRotate();
    return shown;
}

}  // namespace ox
