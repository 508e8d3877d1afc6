/*
 * Turns a video mode and the desktop format into filled Direct3D 9 presentation parameters. The
 * windowed or full-screen branch settles size, swap effect and a first back-buffer format; the
 * depth format is then matched to the final back buffer, and multisampling comes last because it
 * tests that format and may replace the swap effect. Adapter, device type, window and options are
 * read from d3d9Device, so they must be set before the call, and the stencil flag of the chosen
 * depth format is written back there.
 */
#include "engine/d3d9/d3d9_present_parameters.h"

#include <algorithm>

#include "engine/d3d9/d3d9_device_state.h"
#include "platform/win32/window.h"

namespace ox {

namespace {

struct DepthCandidate {
    D3DFORMAT format;
    bool stencil;
};

// Tried from first to last, so the formats with stencil win over D32 and D24X8.
constexpr DepthCandidate k32BitDepths[] = {
    {D3DFMT_D24S8, true}, {D3DFMT_D24X4S4, true}, {D3DFMT_D32, false}, {D3DFMT_D24X8, false}};

IDirect3D9* Direct3D()
{
    return d3d9Device.direct3d;
}

bool AcceptsDepth(D3DFORMAT display, D3DFORMAT backBuffer, D3DFORMAT depth)
{
    const UINT adapter = d3d9Device.adapter;
    const D3DDEVTYPE type = d3d9Device.deviceType;
    return SUCCEEDED(
               Direct3D()->CheckDeviceFormat(adapter, type, display, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, depth)) &&
           SUCCEEDED(Direct3D()->CheckDepthStencilMatch(adapter, type, display, backBuffer, depth));
}

// A back buffer that is not 32 bits deep skips the table. When no table entry is accepted, D15S1
// is tested next and D16 is returned untested as the last resort.
DepthCandidate ChooseDepth(D3DFORMAT display, D3DFORMAT backBuffer)
{
    if (D3D9FormatDepth(backBuffer) == 32) {
        for (const DepthCandidate& candidate : k32BitDepths) {
            if (AcceptsDepth(display, backBuffer, candidate.format)) {
                return candidate;
            }
        }
    }
    if (AcceptsDepth(display, backBuffer, D3DFMT_D15S1)) {
        return DepthCandidate{D3DFMT_D15S1, true};
    }
    return DepthCandidate{D3DFMT_D16, false};
}

// 1 for a window whose client area has no width (or height), else 0: the device takes the window's.
UINT WindowedSize(LONG extent)
{
    return extent == 0 ? 1 : 0;
}

void ChooseMultiSampling(D3DPRESENT_PARAMETERS* parameters)
{
    const D3D9MultiSample& wanted = d3d9Device.multiSample;
    if (d3d9Device.options.dialogBoxMode || (wanted.requestedType <= 1 && wanted.requestedLevel <= 1)) {
        return;
    }
    const auto accepts = [&](D3DMULTISAMPLE_TYPE type, DWORD* quality) {
        return SUCCEEDED(Direct3D()->CheckDeviceMultiSampleType(d3d9Device.adapter, d3d9Device.deviceType,
                                                                parameters->BackBufferFormat, parameters->Windowed,
                                                                type, quality));
    };
    DWORD quality = 0;
    if (accepts(wanted.requestedType, &quality) && quality > 0) {
        parameters->MultiSampleType = wanted.requestedType;
        // The check reports how many quality levels exist, and valid qualities run from 0 to that
        // number less one.
        parameters->MultiSampleQuality = quality - 1;
    } else if (accepts(D3DMULTISAMPLE_NONMASKABLE, &quality) && quality > 0) {
        parameters->MultiSampleType = D3DMULTISAMPLE_NONMASKABLE;
        // With 8 levels reported and a requested level of 4 this gives min(7, 2) = 2.
        parameters->MultiSampleQuality = std::min(quality - 1, wanted.requestedLevel - 2);
    } else {
        return;
    }
    // Direct3D 9 allows multisampling only with the discard swap effect.
    parameters->SwapEffect = D3DSWAPEFFECT_DISCARD;
}

}  // namespace

void D3D9SetupPresentParameters(const D3D9VideoMode& mode, D3DFORMAT desktopFormat, D3DPRESENT_PARAMETERS* parameters)
{
    const bool fullScreen = (mode.flags & kD3D9ModeFullScreen) != 0;
    *parameters = D3DPRESENT_PARAMETERS{};
    parameters->BackBufferCount = 1;
    parameters->PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    if (fullScreen) {
        parameters->Windowed = FALSE;
        // A mode of 75 Hz under a limit of 60 asks for 60.
        parameters->FullScreen_RefreshRateInHz = std::min(mode.refreshRate, d3d9Device.options.refreshRateLimit);
        parameters->BackBufferWidth = mode.width;
        parameters->BackBufferHeight = mode.height;
        parameters->SwapEffect = D3DSWAPEFFECT_FLIP;
        parameters->BackBufferFormat = mode.format;
    } else {
        parameters->Windowed = TRUE;
        RECT client{};
        // Without a window, or when the query fails, both sizes keep the zero set above. A client
        // area of 640 by 0 gives 0 by 1.
        if (d3d9Device.window != nullptr && GetClientRect(d3d9Device.window, &client)) {
            parameters->BackBufferWidth = WindowedSize(client.right - client.left);
            parameters->BackBufferHeight = WindowedSize(client.bottom - client.top);
        }
        parameters->SwapEffect = D3DSWAPEFFECT_COPY;
        parameters->BackBufferFormat = desktopFormat;
    }
    // Kept apart from BackBufferFormat, which may gain alpha below, because the depth checks need
    // the format of the screen as well.
    const D3DFORMAT display = fullScreen ? mode.format : desktopFormat;
    if (d3d9Device.options.dialogBoxMode) {
        parameters->SwapEffect = D3DSWAPEFFECT_DISCARD;
    } else if (parameters->BackBufferFormat == D3DFMT_X8R8G8B8 &&
               SUCCEEDED(Direct3D()->CheckDeviceType(d3d9Device.adapter, d3d9Device.deviceType, D3DFMT_X8R8G8B8,
                                                     D3DFMT_A8R8G8B8, parameters->Windowed))) {
        // Destination alpha is added once the device accepts it behind an X8R8G8B8 screen.
        parameters->BackBufferFormat = D3DFMT_A8R8G8B8;
    }
    parameters->EnableAutoDepthStencil = TRUE;
    const DepthCandidate depth = ChooseDepth(display, parameters->BackBufferFormat);
    parameters->AutoDepthStencilFormat = depth.format;
    d3d9Device.depthHasStencil = depth.stencil;
    ChooseMultiSampling(parameters);
}

}  // namespace ox
