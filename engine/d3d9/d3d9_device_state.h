#pragma once
// The driver's one device record: the Direct3D object, the device, the chosen adapter and mode, the
// mode list, the capabilities and presentation parameters, and the callbacks run around a reset.

#include <cstdint>

#include "engine/core/memory.h"
#include "engine/d3d9/cpu_features.h"
#include "platform/d3d9/d3d9.h"

namespace ox {

// One entry of the mode list; entry 0 is the windowed desktop mode when the desktop format is usable.
struct D3D9VideoMode {
    UINT width;
    UINT height;
    UINT refreshRate;
    D3DFORMAT format;
    std::uint32_t flags;  // bit 0: full screen
};
constexpr std::uint32_t kD3D9ModeFullScreen = 0x1;

// Options no caller of this program changes; the start and the presentation parameters read them.
struct D3D9DeviceOptions {
    int multithreaded;
    int softwareVertexProcessing;
    int dialogBoxMode;
    UINT refreshRateLimit;  // 0xFFFFFFFF: none
};

struct D3D9MultiSample {
    DWORD largestType;
    DWORD requestedType;
    DWORD qualityCount;  // non-maskable quality levels plus one
    DWORD requestedLevel;
};

using D3D9DeviceCallback = void (*)();

struct D3D9DeviceState {
    const MemoryFunctions* memory;  // the engine's, handed over by request 4
    IDirect3D9* direct3d;
    IDirect3DDevice9* device;
    UINT adapter;
    D3DDEVTYPE deviceType;
    HWND window;
    std::int32_t currentMode;
    D3D9VideoMode chosenMode;
    std::int32_t chosenDepth;
    D3DDISPLAYMODE desktopMode;
    std::int32_t totalModeCount;
    D3D9VideoMode* modes;
    std::int32_t modeCount;
    D3DCAPS9 caps;
    D3DPRESENT_PARAMETERS presentParameters;
    bool depthHasStencil;
    bool started;
    bool sceneBegun;
    // Set when a reset went through but its restore failed: the device stays lost for the driver
    // until a later reset and restore succeed.
    bool restorePending;
    IDirect3DSurface9* backBuffer;  // held without a reference
    IDirect3DSurface9* depthStencil;
    D3D9DeviceOptions options;
    D3D9MultiSample multiSample;
    D3D9CpuFeatures cpu;
    D3D9DeviceCallback releaseCallback;
    D3D9DeviceCallback restoreCallback;
    bool fpuSaved;  // finish start saved the floating-point state that stop restores
    char name[8];
};

extern D3D9DeviceState d3d9Device;

// The state of a closed driver, with the options at their defaults; the engine's memory functions
// and the callbacks stay.
void D3D9DeviceStateClear();

// True when the device transforms and lights in hardware (after a software-processing start, the
// driver's copy of the capabilities has lost the bit).
bool D3D9HasHardwareTransform();

// 32 for A8R8G8B8, X8R8G8B8 and A2R10G10B10; 16 for R5G6B5, X1R5G5B5 and A1R5G5B5; else 0.
std::int32_t D3D9FormatDepth(D3DFORMAT format);

}  // namespace ox
