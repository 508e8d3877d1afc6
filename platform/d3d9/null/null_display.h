#pragma once

#include "platform/d3d9/d3d9_caps.h"

#include <string>
#include <vector>

namespace d3d9 {

struct NullMultiSampleSupport {
    D3DMULTISAMPLE_TYPE type;
    DWORD qualityLevels;
};

// A back-buffer format the adapter accepts on a display format (CheckDeviceType).
struct NullBackBufferFormat {
    D3DFORMAT display;
    D3DFORMAT backBuffer;
};

// One adapter of the null back end: what it reports and which formats it accepts for which use.
struct NullAdapter {
    std::string description;
    DWORD vendorId = 0;
    DWORD deviceId = 0;
    // False: GetDeviceCaps for the hardware device fails, and no device can be made on the adapter.
    bool hardwareDevice = true;
    D3DCAPS9 caps{};
    D3DDISPLAYMODE desktopMode{};
    // Full-screen modes; GetAdapterModeCount and EnumAdapterModes list those of one format in order.
    std::vector<D3DDISPLAYMODE> modes;
    std::vector<D3DFORMAT> textureFormats;
    std::vector<D3DFORMAT> cubeTextureFormats;
    std::vector<D3DFORMAT> renderTargetFormats;
    std::vector<D3DFORMAT> depthStencilFormats;
    std::vector<D3DFORMAT> depthTextureFormats;
    // Formats whose mip levels the device generates (D3D_OK); others answer D3DOK_NOAUTOGEN.
    std::vector<D3DFORMAT> autoGenMipmapFormats;
    std::vector<NullBackBufferFormat> backBufferFormats;
    std::vector<NullMultiSampleSupport> multiSample;
    UINT availableTextureMemory = 0;
};

// The machine the null back end pretends to run on. Tests replace it to script adapters, modes and
// capabilities; the null objects read it at every call.
struct NullDisplay {
    std::vector<NullAdapter> adapters;
    // False: Direct3DCreate9 answers null.
    bool direct3dAvailable = true;
    // What CreateDevice answers after its checks pass; a failure makes no device.
    HRESULT createDeviceResult = D3D_OK;
};

// A capable adapter: hardware transform and lighting, shader versions 2.0, a 1024 x 768 X8R8G8B8
// desktop, common texture, render-target and depth formats.
NullAdapter DefaultNullAdapter();
NullDisplay DefaultNullDisplay();

const NullDisplay& CurrentNullDisplay();
NullDisplay& MutableNullDisplay();
void SetNullDisplay(NullDisplay display);

// Replaces the display for one scope and puts the previous one back.
class ScopedNullDisplay {
public:
    explicit ScopedNullDisplay(NullDisplay display);
    ~ScopedNullDisplay();
    ScopedNullDisplay(const ScopedNullDisplay&) = delete;
    ScopedNullDisplay& operator=(const ScopedNullDisplay&) = delete;

private:
    NullDisplay m_previous;
};

// The adapter, or null when the index is outside the display's list.
const NullAdapter* FindNullAdapter(UINT adapter);

}  // namespace d3d9
