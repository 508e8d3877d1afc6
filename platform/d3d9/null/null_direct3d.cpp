/*
 * Answers adapter, mode, format and capability queries from the current null display's data, and
 * creates null devices. Queries about a device type first go through HardwareAdapter, and the
 * format and multisample ones then pass to the support functions. CreateDevice checks the adapter,
 * the behaviour flags and the presentation parameters in that order, then applies the display's
 * scripted result before it builds a NullDevice. The methods keep no state of their own, so each
 * answer reflects the display as it is at the time of the call.
 */
#include "platform/d3d9/null/null_direct3d.h"

#include "platform/d3d9/null/format_support.h"
#include "platform/d3d9/null/null_device.h"
#include "platform/d3d9/null/present_parameters.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace d3d9 {

namespace {

// The adapter when it has a hardware device of that type, else null.
const NullAdapter* HardwareAdapter(UINT adapter, D3DDEVTYPE deviceType)
{
    const NullAdapter* found = FindNullAdapter(adapter);
    // Only the HAL type can match; any other device type gives null even on an adapter with
    // hardware.
    return found && found->hardwareDevice && deviceType == D3DDEVTYPE_HAL ? found : nullptr;
}

// Keeps the adapter's order, so the index given to EnumAdapterModes counts only modes of the same
// format: if GetAdapterModeCount returns 3, indices 0 to 2 are valid.
std::vector<D3DDISPLAYMODE> ModesOf(const NullAdapter& adapter, D3DFORMAT format)
{
    std::vector<D3DDISPLAYMODE> modes;
    std::copy_if(adapter.modes.begin(), adapter.modes.end(), std::back_inserter(modes),
                 [&](const D3DDISPLAYMODE& mode) { return mode.Format == format; });
    return modes;
}

DWORD VertexProcessing(DWORD behaviorFlags)
{
    return behaviorFlags & (D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_HARDWARE_VERTEXPROCESSING |
                            D3DCREATE_MIXED_VERTEXPROCESSING);
}

// Exactly one kind of vertex processing, hardware kinds only with hardware transform and lighting,
// and a pure device only with hardware processing on an adapter that offers it.
bool BehaviorFits(const NullAdapter& adapter, DWORD behaviorFlags)
{
    const DWORD processing = VertexProcessing(behaviorFlags);
    // Comparing the masked bits for equality refuses both none and several: software (0x20) with
    // hardware (0x40) gives 0x60, which equals no single flag.
    if (processing != D3DCREATE_SOFTWARE_VERTEXPROCESSING && processing != D3DCREATE_HARDWARE_VERTEXPROCESSING &&
        processing != D3DCREATE_MIXED_VERTEXPROCESSING) {
        return false;
    }
    const bool hardwareLighting = adapter.caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT;
    // Mixed processing counts as a hardware kind here, so without hardware transform and lighting
    // only software processing remains.
    if (processing != D3DCREATE_SOFTWARE_VERTEXPROCESSING && !hardwareLighting) {
        return false;
    }
    if (!(behaviorFlags & D3DCREATE_PUREDEVICE)) {
        return true;
    }
    return processing == D3DCREATE_HARDWARE_VERTEXPROCESSING && (adapter.caps.DevCaps & D3DDEVCAPS_PUREDEVICE);
}

}  // namespace

// Gives null when the interface is null or belongs to another implementation.
NullDirect3D* NullDirect3D::From(IDirect3D9* direct3d)
{
    return dynamic_cast<NullDirect3D*>(direct3d);
}

UINT NullDirect3D::GetAdapterCount()
{
    return static_cast<UINT>(CurrentNullDisplay().adapters.size());
}

HRESULT NullDirect3D::GetAdapterIdentifier(UINT adapter, DWORD, D3DADAPTER_IDENTIFIER9* identifier)
{
    const NullAdapter* found = FindNullAdapter(adapter);
    if (!found || !identifier) {
        return D3DERR_INVALIDCALL;
    }
    *identifier = D3DADAPTER_IDENTIFIER9{};
    // One byte is left for the terminator, which the zeroed structure already supplies. The limit
    // is 512, so a description of 600 characters is cut to 511.
    const std::size_t length = std::min<std::size_t>(found->description.size(), MAX_DEVICE_IDENTIFIER_STRING - 1);
    std::memcpy(identifier->Description, found->description.data(), length);
    identifier->VendorId = found->vendorId;
    identifier->DeviceId = found->deviceId;
    return D3D_OK;
}

UINT NullDirect3D::GetAdapterModeCount(UINT adapter, D3DFORMAT format)
{
    const NullAdapter* found = FindNullAdapter(adapter);
    // An unknown adapter has no error code to return here, so it reports zero modes, the same as a
    // format without modes.
    return found ? static_cast<UINT>(ModesOf(*found, format).size()) : 0;
}

HRESULT NullDirect3D::EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT mode, D3DDISPLAYMODE* displayMode)
{
    const NullAdapter* found = FindNullAdapter(adapter);
    if (!found || !displayMode) {
        return D3DERR_INVALIDCALL;
    }
    const std::vector<D3DDISPLAYMODE> modes = ModesOf(*found, format);
    if (mode >= modes.size()) {
        return D3DERR_INVALIDCALL;
    }
    *displayMode = modes[mode];
    return D3D_OK;
}

HRESULT NullDirect3D::GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* displayMode)
{
    const NullAdapter* found = FindNullAdapter(adapter);
    if (!found || !displayMode) {
        return D3DERR_INVALIDCALL;
    }
    *displayMode = found->desktopMode;
    return D3D_OK;
}

// The last argument, windowed or not, is ignored: both cases get the same answer.
HRESULT NullDirect3D::CheckDeviceType(UINT adapter, D3DDEVTYPE deviceType, D3DFORMAT displayFormat,
                                      D3DFORMAT backBufferFormat, BOOL)
{
    const NullAdapter* found = HardwareAdapter(adapter, deviceType);
    if (!found) {
        return D3DERR_NOTAVAILABLE;
    }
    return CheckBackBufferFormat(*found, displayFormat, backBufferFormat);
}

HRESULT NullDirect3D::CheckDeviceFormat(UINT adapter, D3DDEVTYPE deviceType, D3DFORMAT adapterFormat, DWORD usage,
                                        D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat)
{
    const NullAdapter* found = HardwareAdapter(adapter, deviceType);
    if (!found) {
        return D3DERR_NOTAVAILABLE;
    }
    return CheckFormatSupport(*found, adapterFormat, usage, resourceType, checkFormat);
}

// The surface format and the windowed flag are ignored; the answer depends on the adapter and the
// sample type alone.
HRESULT NullDirect3D::CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE deviceType, D3DFORMAT, BOOL,
                                                 D3DMULTISAMPLE_TYPE type, DWORD* qualityLevels)
{
    const NullAdapter* found = HardwareAdapter(adapter, deviceType);
    if (!found) {
        return D3DERR_NOTAVAILABLE;
    }
    return CheckMultiSample(*found, type, qualityLevels);
}

HRESULT NullDirect3D::CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE deviceType, D3DFORMAT adapterFormat,
                                             D3DFORMAT renderTargetFormat, D3DFORMAT depthStencilFormat)
{
    const NullAdapter* found = HardwareAdapter(adapter, deviceType);
    if (!found) {
        return D3DERR_NOTAVAILABLE;
    }
    return CheckDepthStencilFormatMatch(*found, adapterFormat, renderTargetFormat, depthStencilFormat);
}

HRESULT NullDirect3D::GetDeviceCaps(UINT adapter, D3DDEVTYPE deviceType, D3DCAPS9* caps)
{
    if (!caps) {
        return D3DERR_INVALIDCALL;
    }
    const NullAdapter* found = HardwareAdapter(adapter, deviceType);
    if (!found) {
        // Two failures are told apart: an adapter that exists but has no such device is not
        // available, while an adapter number that does not exist is an invalid call.
        return FindNullAdapter(adapter) ? D3DERR_NOTAVAILABLE : D3DERR_INVALIDCALL;
    }
    *caps = found->caps;
    // The ordinal follows the adapter number asked for, whatever the stored capabilities contain.
    caps->AdapterOrdinal = adapter;
    return D3D_OK;
}

HRESULT NullDirect3D::CreateDevice(UINT adapter, D3DDEVTYPE deviceType, HWND focusWindow, DWORD behaviorFlags,
                                   D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice9** device)
{
    if (!device) {
        return D3DERR_INVALIDCALL;
    }
    *device = nullptr;
    const NullAdapter* found = HardwareAdapter(adapter, deviceType);
    if (!found) {
        return D3DERR_NOTAVAILABLE;
    }
    if (!BehaviorFits(*found, behaviorFlags)) {
        return D3DERR_INVALIDCALL;
    }
    // The parameters are completed in a copy, so a failed call leaves the caller's structure
    // unchanged. Null parameters get an empty copy only to reach the check below, which refuses
    // them before anything is completed.
    D3DPRESENT_PARAMETERS completed = parameters ? *parameters : D3DPRESENT_PARAMETERS{};
    if (!parameters || FAILED(CompletePresentParameters(*found, focusWindow, &completed))) {
        return D3DERR_INVALIDCALL;
    }
    // The scripted result is applied after validation, so invalid arguments still give their own
    // error even when creation is set to fail.
    const HRESULT scripted = CurrentNullDisplay().createDeviceResult;
    if (FAILED(scripted)) {
        return scripted;
    }
    // Callers of this interface expect an HRESULT, so an allocation failure is turned into one
    // instead of leaving as an exception. The output pointer is then still null, and the completed
    // parameters are written back only after success.
    try {
        *device = new NullDevice(adapter, focusWindow, behaviorFlags, completed);
    } catch (const std::bad_alloc&) {
        return D3DERR_OUTOFVIDEOMEMORY;
    }
    *parameters = completed;
    return D3D_OK;
}

}  // namespace d3d9
