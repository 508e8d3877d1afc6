/*
 * Holds the driver's single device record and returns it to its closed state. The other driver
 * sources read and write this record directly, and the capability and format helpers here
 * interpret its values.
 */
#include "engine/d3d9/d3d9_device_state.h"

namespace ox {

D3D9DeviceState d3d9Device = [] {
    D3D9DeviceState state{};
    state.deviceType = D3DDEVTYPE_HAL;
    state.options.refreshRateLimit = 0xFFFFFFFFu;
    state.multiSample = D3D9MultiSample{1, 1, 1, 1};
    return state;
}();

void D3D9DeviceStateClear()
{
    // Nothing is released here: interface pointers and the mode list are simply overwritten, so
    // they must be disposed of beforehand. The defaults below match the initializer above.
    const D3D9DeviceState kept = d3d9Device;
    d3d9Device = D3D9DeviceState{};
    d3d9Device.memory = kept.memory;
    d3d9Device.releaseCallback = kept.releaseCallback;
    d3d9Device.restoreCallback = kept.restoreCallback;
    d3d9Device.deviceType = D3DDEVTYPE_HAL;
    d3d9Device.options.refreshRateLimit = 0xFFFFFFFFu;
    d3d9Device.multiSample = D3D9MultiSample{1, 1, 1, 1};
}

bool D3D9HasHardwareTransform()
{
    return (d3d9Device.caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) != 0;
}

std::int32_t D3D9FormatDepth(D3DFORMAT format)
{
    switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
    case D3DFMT_A2R10G10B10:
        return 32;
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
        return 16;
    default:
        return 0;
    }
}

}  // namespace ox
