/*
 * Takes the shared device state through open, start, finish, stop and close, in that order. Open
 * creates the Direct3D object and records the adapter, its modes and the window; start creates the
 * device from these and opens the modules that depend on it; finish installs the processor's math
 * kernels. Stop undoes the start and the finish, and close drops the Direct3D object. The object
 * pointer and the started flag guard the order: a call out of turn returns 0 and changes nothing.
 */
#include "engine/d3d9/d3d9_device_lifecycle.h"

#include <cstring>

#include "engine/d3d9/d3d9_bindings.h"
#include "engine/d3d9/d3d9_camera.h"
#include "engine/d3d9/d3d9_device_state.h"
#include "engine/d3d9/d3d9_immediate_2d.h"
#include "engine/d3d9/d3d9_immediate_3d.h"
#include "engine/d3d9/d3d9_initial_state.h"
#include "engine/d3d9/d3d9_lights.h"
#include "engine/d3d9/d3d9_native_raster.h"
#include "engine/d3d9/d3d9_native_raster_view.h"
#include "engine/d3d9/d3d9_present_parameters.h"
#include "engine/d3d9/d3d9_texture_view.h"
#include "engine/d3d9/d3d9_transforms.h"
#include "engine/d3d9/d3d9_vertex_buffer_pools.h"
#include "engine/d3d9/d3d9_vertex_declarations.h"
#include "engine/d3d9/d3d9_video_modes.h"
#include "engine/d3d9/fpu_setup.h"
#include "engine/d3d9/transform_kernel_install.h"
#include "platform/win32/window.h"

namespace ox {

namespace {

constexpr char kDeviceName[] = "D3D9";
// One adapter whose stream offsets do not work.
constexpr DWORD kBrokenOffsetVendor = 0x1002;
constexpr DWORD kBrokenOffsetDevice = 0x5157;

D3D9DeviceState& device = d3d9Device;

// The first adapter whose hardware-device capabilities can be read; false when none can.
bool ChooseAdapter(IDirect3D9* direct3d, UINT* adapter, D3DCAPS9* caps)
{
    const UINT count = direct3d->GetAdapterCount();
    for (UINT index = 0; index < count; ++index) {
        if (SUCCEEDED(direct3d->GetDeviceCaps(index, D3DDEVTYPE_HAL, caps))) {
            *adapter = index;
            return true;
        }
    }
    return false;
}

D3D9CpuFeatures ReadCpuFeatures()
{
    return D3D9CpuFeatures{D3D9CpuHasMMX(), D3D9CpuHasSSE(), D3D9CpuHasSSE2(), D3D9CpuHas3DNow()};
}

// Reads the capabilities afresh at each start, which also brings back what BehaviourFlags cleared
// in an earlier one. For the one listed adapter the stream offset bit is removed, so code that
// tests the stored caps does not rely on it.
void ReadCapabilities()
{
    device.direct3d->GetDeviceCaps(device.adapter, device.deviceType, &device.caps);
    D3DADAPTER_IDENTIFIER9 identifier{};
    if (SUCCEEDED(device.direct3d->GetAdapterIdentifier(device.adapter, 0, &identifier)) &&
        identifier.VendorId == kBrokenOffsetVendor && identifier.DeviceId == kBrokenOffsetDevice) {
        device.caps.DevCaps2 &= ~D3DDEVCAPS2_STREAMOFFSET;
    }
}

// With software processing chosen, the stored caps lose hardware transform and the declaration
// types too, so later readers of device.caps match the device created. A pure device is asked for
// just together with hardware vertex processing. Must run after ReadCapabilities, which would
// overwrite these changes.
DWORD BehaviourFlags()
{
    DWORD flags = device.options.multithreaded ? D3DCREATE_MULTITHREADED : 0;
    if (device.options.softwareVertexProcessing) {
        device.caps.DevCaps &= ~D3DDEVCAPS_HWTRANSFORMANDLIGHT;
        device.caps.DeclTypes = 0;
        return flags | D3DCREATE_SOFTWARE_VERTEXPROCESSING;
    }
    if (device.caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) {
        flags |= D3DCREATE_HARDWARE_VERTEXPROCESSING;
        if (device.caps.DevCaps & D3DDEVCAPS_PUREDEVICE) {
            flags |= D3DCREATE_PUREDEVICE;
        }
        return flags;
    }
    return flags | D3DCREATE_SOFTWARE_VERTEXPROCESSING;
}

// Both calls add a reference that is released at once: the state borrows the surfaces, which the
// device keeps alive. A failed call leaves null.
void TakeSwapChainSurfaces()
{
    device.backBuffer = nullptr;
    device.depthStencil = nullptr;
    if (SUCCEEDED(device.device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &device.backBuffer))) {
        device.backBuffer->Release();
    }
    if (SUCCEEDED(device.device->GetDepthStencilSurface(&device.depthStencil))) {
        device.depthStencil->Release();
    }
}

void ReleaseDevice()
{
    device.device->Release();
    device.device = nullptr;
    device.backBuffer = nullptr;
    device.depthStencil = nullptr;
}

// The modules that live with the device, opened in order; on a failure those opened are closed
// again in reverse.
bool OpenDeviceModules()
{
    if (!D3D9NativeRasterOpen()) {
        return false;
    }
    D3D9InstallNativeRasterView();
    D3D9InstallTextureView();
    if (D3D9Immediate2DOpen()) {
        // The pools are tried only after the initial state was sent; a failure of either closes
        // the 2D module here and the rasters below.
        if (D3D9SendInitialState() && D3D9VertexBufferPoolsCreate()) {
            return true;
        }
        D3D9Immediate2DClose();
    }
    D3D9NativeRasterClose();
    return false;
}

}  // namespace

int D3D9DeviceOpen(void* in)
{
    if (in == nullptr || device.direct3d != nullptr) {
        return 0;
    }
    IDirect3D9* direct3d = Direct3DCreate9(D3D_SDK_VERSION);
    if (direct3d == nullptr) {
        return 0;
    }
    UINT adapter = 0;
    D3DCAPS9 caps{};
    if (!ChooseAdapter(direct3d, &adapter, &caps)) {
        direct3d->Release();
        return 0;
    }
    // The state is cleared only after an adapter was found, so an open that fails leaves it as it
    // was.
    D3D9DeviceStateClear();
    device.window = *static_cast<HWND*>(in);
    device.direct3d = direct3d;
    device.adapter = adapter;
    device.caps = caps;
    std::memcpy(device.name, kDeviceName, sizeof(kDeviceName));
    device.totalModeCount = D3D9CountAdapterModes(adapter);
    D3DDISPLAYMODE display{};
    direct3d->GetAdapterDisplayMode(adapter, &display);
    device.chosenMode = D3D9VideoMode{display.Width, display.Height, display.RefreshRate, display.Format, 0};
    device.chosenDepth = D3D9FormatDepth(display.Format);
    device.desktopMode = display;
    device.currentMode = 0;
    D3D9SurveyMultiSampling();
    device.cpu = ReadCpuFeatures();
    return 1;
}

int D3D9DeviceClose()
{
    if (device.direct3d == nullptr || device.started) {
        return 0;
    }
    D3D9FreeModeList();
    device.direct3d->Release();
    D3D9DeviceStateClear();
    return 1;
}

int D3D9DeviceStart()
{
    if (device.direct3d == nullptr || device.started) {
        return 0;
    }
    D3DDISPLAYMODE desktop{};
    device.direct3d->GetAdapterDisplayMode(device.adapter, &desktop);
    D3D9SetupPresentParameters(device.chosenMode, desktop.Format, &device.presentParameters);
    // Window and flags are written after the setup call, which fills the structure and could
    // overwrite them.
    device.presentParameters.hDeviceWindow = device.window;
    // The dialog box mode of Direct3D needs a lockable back buffer.
    device.presentParameters.Flags = device.options.dialogBoxMode ? D3DPRESENTFLAG_LOCKABLE_BACKBUFFER : 0;
    ReadCapabilities();
    const DWORD behaviour = BehaviourFlags();
    if (FAILED(device.direct3d->CreateDevice(device.adapter, device.deviceType, device.window, behaviour,
                                             &device.presentParameters, &device.device))) {
        device.device = nullptr;
        device.started = false;
        return 0;
    }
    if (device.options.dialogBoxMode) {
        device.device->SetDialogBoxMode(TRUE);
    }
    RECT client{};
    if (device.window != nullptr && GetClientRect(device.window, &client)) {
        // The window's real client area replaces the chosen size: an 800 x 600 mode in a window
        // with 784 x 561 inside is recorded as 784 x 561.
        device.chosenMode.width = static_cast<UINT>(client.right - client.left);
        device.chosenMode.height = static_cast<UINT>(client.bottom - client.top);
    }
    TakeSwapChainSurfaces();
    if (!D3D9TransformCacheCreate()) {
        ReleaseDevice();
        return 0;
    }
    // Must come before the modules send the initial state: values remembered from an earlier
    // device do not hold for a new one.
    D3D9ForgetDeviceCache();
    if (!OpenDeviceModules()) {
        D3D9TransformCacheDestroy();
        D3D9LightCacheFree();
        ReleaseDevice();
        return 0;
    }
    // Set last, so a start that failed can be tried again and cannot be stopped.
    device.started = true;
    return 1;
}

int D3D9DeviceFinishStart()
{
    if (!device.started) {
        return 0;
    }
    // The vector and matrix modules are open by now: they take the kernels chosen for this processor.
    D3D9InstallTransformKernels(device.cpu);
    // Makes D3D9DeviceStop restore the control word; a device stopped before this step leaves it
    // alone.
    device.fpuSaved = true;
    return 1;
}

int D3D9DeviceStop()
{
    if (!device.started) {
        return 0;
    }
    device.started = false;
    // A camera left between its begin and end update is not drawn into by a later device.
    D3D9EndCameraUpdate(nullptr, nullptr, 0);
    D3D9FreeModeList();
    if (device.fpuSaved) {
        FpuRestoreControlWord();
        device.fpuSaved = false;
    }
    D3D9TransformCacheDestroy();
    D3D9LightCacheFree();
    // Bindings are dropped before the buffers and rasters behind them are closed, and the device
    // goes last because the modules release objects made by it.
    D3D9UnbindDeviceResources();
    // The immediate buffers release their declarations through the cache.
    D3D9Immediate2DClose();
    D3D9Immediate3DDestroyBuffers();
    D3D9VertexDeclarationCacheDestroy();
    D3D9NativeRasterClose();
    D3D9VertexBufferPoolsDestroy();
    ReleaseDevice();
    return 1;
}

}  // namespace ox
