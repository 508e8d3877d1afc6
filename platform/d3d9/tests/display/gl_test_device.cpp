/*
 * Creates the device for the display tests and supplies a window procedure that leaves all
 * messages to Windows.
 */
#include "platform/d3d9/tests/display/gl_test_device.h"

#include "platform/win32/window.h"

namespace d3d9 {

LRESULT QuietProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(window, message, wParam, lParam);
}

Ref<IDirect3DDevice9> CreateGlTestDevice(IDirect3D9* direct3d, HWND window, UINT width, UINT height, bool windowed)
{
    // The braces zero the fields not set below, so the defaults of Direct3D apply to them.
    D3DPRESENT_PARAMETERS parameters{};
    parameters.BackBufferWidth = width;
    parameters.BackBufferHeight = height;
    parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
    parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
    parameters.hDeviceWindow = window;
    parameters.Windowed = windowed ? TRUE : FALSE;
    parameters.EnableAutoDepthStencil = TRUE;
    parameters.AutoDepthStencilFormat = D3DFMT_D24S8;
    IDirect3DDevice9* device = nullptr;
    if (FAILED(direct3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &parameters,
                                      &device))) {
        // A refusal comes back as an empty Ref with no test failure recorded, so the caller must
        // check before use.
        return Ref<IDirect3DDevice9>();
    }
    return Ref<IDirect3DDevice9>::Adopt(device);
}

}  // namespace d3d9
