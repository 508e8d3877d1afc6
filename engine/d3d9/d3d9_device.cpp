#include "engine/d3d9/d3d9_device.h"

#include "engine/d3d9/cpu_features.h"
#include "engine/d3d9/fpu_setup.h"
#include "engine/d3d9/transform_kernel_install.h"

#include <cstring>

namespace ox {

namespace {

// Until the device exists the driver offers one windowed mode of the desktop it assumes.
constexpr VideoMode kDesktopMode{1024, 768, 32, 0, 0, 0x0600};
constexpr char kDeviceName[] = "D3D9";

struct D3D9DeviceState {
    bool opened;
    bool started;
    D3D9CpuFeatures cpu;  // read once at open; decides the transform kernels at start
};

D3D9DeviceState device;

int RefuseStandardFunction(void*, void*, std::int32_t)
{
    return 0;
}

int FillStandardFunctions(void* out, std::int32_t size)
{
    auto* table = static_cast<StandardFunction*>(out);
    for (std::int32_t slot = 0; slot < size; ++slot) {
        table[slot] = &RefuseStandardFunction;
    }
    return 1;
}

int WriteNumber(void* out, std::int32_t value)
{
    *static_cast<std::int32_t*>(out) = value;
    return 1;
}

// Flips one of the device's flags from the expected value; refuses when it does not hold it.
int Change(bool* flag, bool from)
{
    if (*flag != from) {
        return 0;
    }
    *flag = !from;
    return 1;
}

int HandleOpenedRequest(std::int32_t request, void* out, std::int32_t argument)
{
    switch (request) {
    case kDeviceRequestClose:
        return device.started ? 0 : Change(&device.opened, true);
    case kDeviceRequestStart:
        return Change(&device.started, false);
    case kDeviceRequestStop:
        if (!Change(&device.started, true)) {
            return 0;
        }
        FpuRestoreControlWord();
        return 1;
    case kDeviceRequestNumVideoModes:
    case kDeviceRequestNumSubSystems:
        return WriteNumber(out, 1);
    case kDeviceRequestVideoModeInfo:
        if (argument != 0) {
            return 0;
        }
        *static_cast<VideoMode*>(out) = kDesktopMode;
        return 1;
    case kDeviceRequestUseVideoMode:
        return !device.started && argument == 0 ? 1 : 0;
    case kDeviceRequestFocus:
        return device.started ? 1 : 0;
    case kDeviceRequestFinishStart:
        // The vector and matrix modules are open by now: they take the kernels chosen for this processor.
        if (!device.started) {
            return 0;
        }
        D3D9InstallTransformKernels(device.cpu);
        return 1;
    case kDeviceRequestCurrentVideoMode:
    case kDeviceRequestCurrentSubSystem:
        return WriteNumber(out, 0);
    case kDeviceRequestStandardFunctions:
        return FillStandardFunctions(out, argument);
    case kDeviceRequestSubSystemInfo:
        if (argument != 0) {
            return 0;
        }
        std::memcpy(static_cast<SubSystemInfo*>(out)->name, kDeviceName, sizeof(kDeviceName));
        return 1;
    case kDeviceRequestSelectSubSystem:
        return argument == 0 ? 1 : 0;
    default:
        return 0;
    }
}

constexpr DeviceRecord kDeviceRecord{
    1.0f, &D3D9HandleDeviceRequest, 0.0f, 1.0f, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, {0, 0, 0, 0},
};

constexpr EngineDriver kEngineDriver{&D3D9GetDeviceRecord, &D3D9RasterPluginAttach};

}  // namespace

const DeviceRecord* D3D9GetDeviceRecord()
{
    return &kDeviceRecord;
}

int D3D9HandleDeviceRequest(std::int32_t request, void* out, void* in, std::int32_t argument)
{
    switch (request) {
    case kDeviceRequestGetDeviceRecord:
        *static_cast<DeviceRecord*>(out) = kDeviceRecord;
        return 1;
    case kDeviceRequestOpen:
        if (in == nullptr || !Change(&device.opened, false)) {
            return 0;
        }
        device.cpu = D3D9CpuQueryFeatures();
        return 1;
    default:
        return device.opened ? HandleOpenedRequest(request, out, argument) : 0;
    }
}

int D3D9RasterPluginAttach()
{
    return 1;
}

const EngineDriver* D3D9GetEngineDriver()
{
    return &kEngineDriver;
}

}  // namespace ox
