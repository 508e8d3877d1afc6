/*
 * Creates devices that draw through OpenGL and publishes the gl adapter as the display the null
 * back end answers from. CreateDevice finds the SDL window, has the null back end check the
 * request and build its device, then makes an OpenGL context and hands all three to a GlDevice.
 */
#include "platform/d3d9/gl/gl_direct3d.h"

#include "platform/d3d9/gl/gl_device.h"
#include "platform/d3d9/gl/gl_display.h"
#include "platform/win32/sdl_window.h"

#include <SDL.h>

namespace d3d9 {

bool InstallGlDisplay()
{
    GlReport report;
    if (!ProbeGl(&report)) {
        // Leaves the current display as it was when the probe fails.
        return false;
    }
    NullDisplay display;
    display.adapters.push_back(GlAdapter(report));
    SetNullDisplay(std::move(display));
    return true;
}

GlDirect3D::GlDirect3D() : m_inner(new NullDirect3D()) {}

GlDirect3D::~GlDirect3D()
{
    m_inner->Release();
}

HRESULT GlDirect3D::CreateDevice(UINT adapter, D3DDEVTYPE deviceType, HWND focusWindow, DWORD behaviorFlags,
                                 D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice9** device)
{
    if (!device || !parameters) {
        return D3DERR_INVALIDCALL;
    }
    *device = nullptr;
    const HWND target = parameters->hDeviceWindow ? parameters->hDeviceWindow : focusWindow;
    SDL_Window* window = win32::SdlWindowFromHandle(target);
    if (!window) {
        return D3DERR_NOTAVAILABLE;
    }
    IDirect3DDevice9* inner = nullptr;
    // Made before the context, so a rejected request returns the null back end's own error code
    // and leaves no context to destroy.
    const HRESULT result = m_inner->CreateDevice(adapter, deviceType, focusWindow, behaviorFlags, parameters, &inner);
    if (FAILED(result)) {
        return result;
    }
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        // No GlDevice holds the inner device yet, so this path has to release it itself.
        inner->Release();
        return D3DERR_NOTAVAILABLE;
    }
    *device = new GlDevice(NullDevice::From(inner), window, context);
    return result;
}

}  // namespace d3d9
