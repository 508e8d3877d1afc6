/*
 * Gives the engine its way into the Direct3D 9 driver: a constant device record, a constant table
 * of driver functions and one handler for numbered requests. The handler deals with opening,
 * starting, stopping and closing by calling the lifecycle functions, and passes the remaining
 * queries on once the Direct3D object exists. Everything works on the one shared device state, so
 * an answer depends on how far the device has been brought up. Handlers return 0 to refuse a
 * request.
 */
#include "engine/d3d9/d3d9_device.h"

#include <algorithm>
#include <cstring>

#include "engine/core/engine_instance.h"
#include "engine/d3d9/d3d9_device_lifecycle.h"
#include "engine/d3d9/d3d9_device_state.h"
#include "engine/d3d9/d3d9_engine_render_states.h"
#include "engine/d3d9/d3d9_immediate_2d.h"
#include "engine/d3d9/d3d9_immediate_3d.h"
#include "engine/d3d9/d3d9_native_raster.h"
#include "engine/d3d9/d3d9_standard_function_slots.h"
#include "engine/d3d9/d3d9_video_modes.h"
#include "platform/win32/window.h"

namespace ox {

namespace {

constexpr std::uint16_t kDeviceIdentifier = 2;
// Shows a hidden or minimised window again.
constexpr int kShowRestore = 9;

// The values are positional and must follow the field order of DeviceRecord. The get-device-record
// request copies the whole record out.
constexpr DeviceRecord kDeviceRecord{
    1.0f,
    &D3D9HandleDeviceRequest,
    0.0f,
    1.0f,
    &D3D9SetEngineRenderState,
    &D3D9GetEngineRenderState,
    &D3D9Immediate2DRenderLine,
    &D3D9Immediate2DRenderTriangle,
    &D3D9Immediate2DRenderPrimitive,
    &D3D9Immediate2DRenderIndexedPrimitive,
    {0, 0, 0, 0},
};

constexpr EngineDriver kEngineDriver{
    &D3D9GetDeviceRecord,      &D3D9RasterPluginAttach,       &D3D9GetImmInstanceNode,
    &D3D9GetSubmitNoLightNode, &D3D9Immediate3DCreateBuffers, &D3D9Immediate3DDestroyBuffers,
};

D3D9DeviceState& device = d3d9Device;

// Copies bytes rather than assigning through a cast pointer, so the target needs no particular
// alignment. A null target is refused with 0.
int WriteNumber(void* out, std::int32_t value)
{
    if (out == nullptr) {
        return 0;
    }
    std::memcpy(out, &value, sizeof(value));
    return 1;
}

// The sign is tested first, so the cast sees no negative index. The Direct3D object must exist,
// which the handler checks before HandleOpenedRequest runs.
bool IsAdapter(std::int32_t index)
{
    return index >= 0 && static_cast<UINT>(index) < device.direct3d->GetAdapterCount();
}

// The description, cut to the engine's sub-system name buffer.
int CopyAdapterDescription(void* out, std::int32_t index)
{
    D3DADAPTER_IDENTIFIER9 identifier{};
    if (out == nullptr || !IsAdapter(index) ||
        FAILED(device.direct3d->GetAdapterIdentifier(static_cast<UINT>(index), 0, &identifier))) {
        return 0;
    }
    char* name = static_cast<SubSystemInfo*>(out)->name;
    const std::size_t room = sizeof(SubSystemInfo::name);
    const std::size_t length = strnlen(identifier.Description, sizeof(identifier.Description));
    // One byte is kept for the terminator: with room for 80, a description of 100 characters is
    // cut to 79.
    const std::size_t copied = std::min(length, room - 1);
    std::memcpy(name, identifier.Description, copied);
    name[copied] = '\0';
    return 1;
}

// Touches the window just for a full-screen mode; a windowed program still gets 1. Without a
// created device the request is refused.
int Focus(std::int32_t gained)
{
    if (device.device == nullptr) {
        return 0;
    }
    if (device.window != nullptr && (device.chosenMode.flags & kD3D9ModeFullScreen) != 0) {
        ShowWindow(device.window, gained ? kShowRestore : SW_HIDE);
    }
    return 1;
}

// One number stands for both sides, and it is the larger: limits of 4096 and 2048 give 4096.
int LargestTextureSize(void* out)
{
    return WriteNumber(out,
                       static_cast<std::int32_t>(std::max(device.caps.MaxTextureWidth, device.caps.MaxTextureHeight)));
}

// The requests that need the Direct3D object.
int HandleOpenedRequest(std::int32_t request, void* out, std::int32_t argument)
{
    switch (request) {
    case kDeviceRequestNumVideoModes:
        return out != nullptr ? D3D9GetNumVideoModes(static_cast<std::int32_t*>(out)) : 0;
    case kDeviceRequestVideoModeInfo:
        return out != nullptr ? D3D9GetVideoModeInfo(static_cast<VideoMode*>(out), argument) : 0;
    case kDeviceRequestNumSubSystems:
        return WriteNumber(out, static_cast<std::int32_t>(device.direct3d->GetAdapterCount()));
    case kDeviceRequestSubSystemInfo:
        return CopyAdapterDescription(out, argument);
    case kDeviceRequestCurrentSubSystem:
        return WriteNumber(out, static_cast<std::int32_t>(device.adapter));
    case kDeviceRequestSelectSubSystem:
        return D3D9SelectAdapter(argument);
    case kDeviceRequestMaxTextureSize:
        return LargestTextureSize(out);
    case kDeviceRequestTextureMemory:
        // Needs the created device, not just the Direct3D object, so the request is refused before
        // the start.
        return device.device != nullptr
                   ? WriteNumber(out, static_cast<std::int32_t>(device.device->GetAvailableTextureMem()))
                   : 0;
    default:
        return 0;
    }
}

}  // namespace

const DeviceRecord* D3D9GetDeviceRecord()
{
    return &kDeviceRecord;
}

int D3D9HandleDeviceRequest(std::int32_t request, void* out, void* in, std::int32_t argument)
{
    switch (request) {
    case kDeviceRequestOpen:
        return D3D9DeviceOpen(in);
    case kDeviceRequestClose:
        return D3D9DeviceClose();
    case kDeviceRequestStart:
        return D3D9DeviceStart();
    case kDeviceRequestStop:
        return D3D9DeviceStop();
    case kDeviceRequestGetDeviceRecord:
        if (out == nullptr) {
            return 0;
        }
        *static_cast<DeviceRecord*>(out) = kDeviceRecord;
        // The pointer is stored and the functions are not copied, so the table must outlive its
        // use by the driver.
        if (in != nullptr) {
            device.memory = static_cast<const MemoryFunctions*>(in);
        }
        return 1;
    case kDeviceRequestUseVideoMode:
        return device.direct3d != nullptr ? D3D9UseVideoMode(argument) : 0;
    case kDeviceRequestFocus:
        return Focus(argument);
    case kDeviceRequestCurrentVideoMode:
        return WriteNumber(out, device.currentMode);
    case kDeviceRequestStandardFunctions:
        return D3D9FillStandardFunctions(static_cast<StandardFunction*>(out), argument);
    case kDeviceRequestFinishStart:
        return D3D9DeviceFinishStart();
    case kDeviceRequestDeviceIdentifier:
        if (out == nullptr) {
            return 0;
        }
        // Writes two bytes, not the four that WriteNumber would.
        std::memcpy(out, &kDeviceIdentifier, sizeof(kDeviceIdentifier));
        return 1;
    default:
        // Before the open, queries that would go through a null Direct3D object are refused here.
        return device.direct3d != nullptr ? HandleOpenedRequest(request, out, argument) : 0;
    }
}

int D3D9RasterPluginAttach()
{
    return D3D9NativeRasterPluginAttach();
}

const EngineDriver* D3D9GetEngineDriver()
{
    return &kEngineDriver;
}

}  // namespace ox
