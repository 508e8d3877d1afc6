/*
 * Fills in and validates D3D9 presentation parameters for the null adapter.
 * CompletePresentParameters works on a local copy: it checks the swap effect and buffer count,
 * then either defaults the format and size for a window or looks for a matching listed mode for
 * full screen. The depth check comes after both paths because it reads the settled back-buffer
 * format. The caller's structure is written once, after the last check, so a refused call leaves
 * it unchanged.
 */
#include "platform/d3d9/null/present_parameters.h"

#include "platform/d3d9/null/format_support.h"
#include "platform/win32/window.h"

#include <algorithm>

namespace d3d9 {

namespace {

constexpr UINT kMostBackBuffers = 3;

void FillWindowedSize(const NullAdapter& adapter, HWND window, D3DPRESENT_PARAMETERS* parameters)
{
    RECT client{0, 0, static_cast<LONG>(adapter.desktopMode.Width), static_cast<LONG>(adapter.desktopMode.Height)};
    if (window) {
        GetClientRect(window, &client);
    }
    // Width and height are filled separately, so a caller may fix one and leave the other at 0. An
    // empty client area, as a minimized window has, gives 1 rather than a buffer without pixels.
    if (parameters->BackBufferWidth == 0) {
        parameters->BackBufferWidth = std::max<LONG>(1, client.right - client.left);
    }
    if (parameters->BackBufferHeight == 0) {
        parameters->BackBufferHeight = std::max<LONG>(1, client.bottom - client.top);
    }
}

// A full-screen back buffer needs a listed mode of its size whose display format takes that back-buffer
// format (an X8R8G8B8 mode takes an A8R8G8B8 back buffer, as the platform allows).
bool ListsMode(const NullAdapter& adapter, const D3DPRESENT_PARAMETERS& parameters)
{
    return std::any_of(adapter.modes.begin(), adapter.modes.end(), [&](const D3DDISPLAYMODE& mode) {
        return mode.Width == parameters.BackBufferWidth && mode.Height == parameters.BackBufferHeight &&
               SUCCEEDED(CheckBackBufferFormat(adapter, mode.Format, parameters.BackBufferFormat)) &&
               (parameters.FullScreen_RefreshRateInHz == 0 ||
                mode.RefreshRate == parameters.FullScreen_RefreshRateInHz);
    });
}

bool MultiSampleFits(const NullAdapter& adapter, const D3DPRESENT_PARAMETERS& parameters)
{
    if (parameters.MultiSampleType == D3DMULTISAMPLE_NONE) {
        return true;
    }
    DWORD levels = 0;
    // Quality counts from 0: with 4 levels reported, 0 to 3 pass and 4 is refused.
    return SUCCEEDED(CheckMultiSample(adapter, parameters.MultiSampleType, &levels)) &&
           parameters.MultiSampleQuality < levels && parameters.SwapEffect == D3DSWAPEFFECT_DISCARD;
}

}  // namespace

HRESULT CompletePresentParameters(const NullAdapter& adapter, HWND focusWindow, D3DPRESENT_PARAMETERS* parameters)
{
    if (!parameters) {
        return D3DERR_INVALIDCALL;
    }
    D3DPRESENT_PARAMETERS completed = *parameters;
    // The swap effect has no default, so a zeroed structure is refused here.
    if (completed.SwapEffect < D3DSWAPEFFECT_DISCARD || completed.SwapEffect > D3DSWAPEFFECT_COPY) {
        return D3DERR_INVALIDCALL;
    }
    if (completed.BackBufferCount == 0) {
        completed.BackBufferCount = 1;
    }
    if (completed.BackBufferCount > kMostBackBuffers) {
        return D3DERR_INVALIDCALL;
    }
    if (completed.Windowed) {
        const D3DFORMAT desktop = adapter.desktopMode.Format;
        if (completed.BackBufferFormat == D3DFMT_UNKNOWN) {
            completed.BackBufferFormat = desktop;
        }
        if (FAILED(CheckBackBufferFormat(adapter, desktop, completed.BackBufferFormat))) {
            return D3DERR_INVALIDCALL;
        }
        // The device window takes precedence over the focus window; with neither, the size comes
        // from the desktop mode.
        FillWindowedSize(adapter, completed.hDeviceWindow ? completed.hDeviceWindow : focusWindow, &completed);
    } else if (!ListsMode(adapter, completed)) {
        return D3DERR_INVALIDCALL;
    }
    if (!MultiSampleFits(adapter, completed)) {
        return D3DERR_INVALIDCALL;
    }
    if (completed.EnableAutoDepthStencil &&
        FAILED(CheckDepthStencilFormatMatch(adapter, adapter.desktopMode.Format, completed.BackBufferFormat,
                                            completed.AutoDepthStencilFormat))) {
        return D3DERR_INVALIDCALL;
    }
    *parameters = completed;
    return D3D_OK;
}

}  // namespace d3d9
