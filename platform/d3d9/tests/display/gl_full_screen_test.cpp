/*
 * Opens a full-screen device on a small popup window and checks that the window then covers the
 * whole screen. The measured rectangle comes from XServerGeometry and is compared with SDL's
 * display bounds, desktop mode and drawable size, so a disagreement between them shows up.
 */
#include "platform/d3d9/d3d9.h"
#include "platform/d3d9/null/ref_counted.h"
#include "platform/d3d9/tests/display/gl_test_device.h"
#include "platform/d3d9/tests/display/x_server_geometry.h"
#include "platform/win32/sdl_window.h"
#include "platform/win32/window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace d3d9 {
namespace {

constexpr int kWindowSide = 64;
constexpr const char* kWindowClass = "GlFullScreenTest";

TEST(GlFullScreen, FullScreenDeviceCoversTheScreenEvenWithoutAWindowManager)
{
    ::setenv("SKARNHOLM_VIDEO", "gl", 1);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = &QuietProcedure;
    windowClass.lpszClassName = kWindowClass;
    RegisterClassA(&windowClass);
    // Starts small and away from the corner, so covering the screen takes both a move and a
    // resize.
    HWND window = CreateWindowExA(0, kWindowClass, "", WS_POPUP, 10, 20, kWindowSide, kWindowSide, nullptr, nullptr,
                                  nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    SDL_Window* sdlWindow = win32::SdlWindowFromHandle(window);
    ASSERT_NE(sdlWindow, nullptr);
    SDL_DisplayMode desktop{};
    ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &desktop), 0);
    SDL_Rect screen{};
    ASSERT_EQ(SDL_GetDisplayBounds(0, &screen), 0);

    Ref<IDirect3D9> direct3d = Ref<IDirect3D9>::Adopt(Direct3DCreate9(D3D_SDK_VERSION));
    ASSERT_TRUE(direct3d);
    // Asks for the desktop's own size, so no change of resolution is needed.
    Ref<IDirect3DDevice9> device =
        CreateGlTestDevice(direct3d.Get(), window, static_cast<UINT>(desktop.w), static_cast<UINT>(desktop.h), false);
    ASSERT_TRUE(device);

    const SDL_Rect covered = XServerGeometry(sdlWindow);
    EXPECT_EQ(covered.x, screen.x);
    EXPECT_EQ(covered.y, screen.y);
    EXPECT_EQ(covered.w, desktop.w);
    EXPECT_EQ(covered.h, desktop.h);
    int drawableWidth = 0, drawableHeight = 0;
    // Compared with the measured window, because a drawable of another size would leave the
    // picture not filling it exactly.
    SDL_GL_GetDrawableSize(sdlWindow, &drawableWidth, &drawableHeight);
    EXPECT_EQ(drawableWidth, covered.w) << "the picture is scaled to the size SDL believes in";
    EXPECT_EQ(drawableHeight, covered.h);

    // Assigning empty references lets go of the device first, then the Direct3D object, while the
    // window still exists.
    device = Ref<IDirect3DDevice9>();
    direct3d = Ref<IDirect3D9>();
    DestroyWindow(window);
    UnregisterClassA(kWindowClass, GetModuleHandleA(nullptr));
}

}  // namespace
}  // namespace d3d9
