#pragma once

#include "engine/core/camera.h"
#include "engine/d3d9/d3d9_device_state.h"
#include "platform/d3d9/d3d9.h"
#include "platform/d3d9/tests/display/surface_pixels.h"
#include "platform/win32/message_queue.h"
#include "platform/win32/tests/display_connection.h"
#include "platform/win32/window.h"
#include "skel/shell_camera.h"
#include "skel/shell_engine.h"
#include "skel/shell_state.h"
#include "skel/shell_window_proc.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

// The engine on the gl back end, opened by the shell on its main window of 160 × 120 pixels, with the
// shell's camera of that size. The window stands near the lower right corner of the virtual screen, away
// from the windows of the display tests that may run beside these (a test that shows its window takes a
// place of its own), so that the cursor and the picture there are its own.
namespace shell_testing {

constexpr int kPictureWidth = 160;
constexpr int kPictureHeight = 120;
using d3d9::testing::ColourNear;

class GlShellTest : public ::testing::Test {
protected:
    static constexpr const char* kWindowClass = "GlShellTestWindow";

    void SetUp() override
    {
        ::setenv("SKARNHOLM_VIDEO", "gl", 1);
        ::setenv("SKARNHOLM_NO_MESSAGE_BOX", "1", 1);
        ShellInitialise();
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = &ShellWindowProc;
        windowClass.lpszClassName = kWindowClass;
        RegisterClassA(&windowClass);
        m_window = CreateWindowExA(0, kWindowClass, "", WS_POPUP, m_place.x, m_place.y, kPictureWidth, kPictureHeight,
                                   nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(m_window, nullptr);
        GetShellState().window->window = m_window;
        GetShellState().windowActive = 1;
        ASSERT_EQ(ShellOpenEngine(m_window), 1);
        m_engineOpen = true;
        D3DADAPTER_IDENTIFIER9 identifier{};
        ox::d3d9Device.direct3d->GetAdapterIdentifier(0, 0, &identifier);
        ASSERT_EQ(std::strncmp(identifier.Description, "OpenGL", 6), 0) << "the gl back end did not start";
        m_camera = ShellCreateCamera(kPictureWidth, kPictureHeight, true);
        ASSERT_NE(m_camera, nullptr);
    }

    void TearDown() override
    {
        ShellDestroyCamera(m_camera);
        if (m_engineOpen) {
            ShellCloseEngine();
        }
        if (m_window) {
            DestroyWindow(m_window);
        }
        GetShellState().window->window = nullptr;
        UnregisterClassA(kWindowClass, nullptr);
        // The shell's window procedure posts a quit message as its window goes: none may reach a later test.
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        }
        ::unsetenv("SKARNHOLM_NO_MESSAGE_BOX");
    }

    // Begins the camera's update on a frame cleared to the colour.
    void BeginFrame(const ox::ColorRGBA& colour)
    {
        ASSERT_NE(ox::CameraBeginUpdate(m_camera), nullptr);
        ox::CameraClear(m_camera, &colour, 0x3);
    }

    // The back buffer as X8R8G8B8 values, row by row.
    std::vector<D3DCOLOR> ReadBackBuffer()
    {
        d3d9::testing::SurfacePixels read = d3d9::testing::ReadBackBufferPixels(ox::d3d9Device.device);
        m_width = static_cast<int>(read.width);
        return std::move(read.pixels);
    }

    D3DCOLOR Pixel(const std::vector<D3DCOLOR>& pixels, int x, int y) const
    {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width) + static_cast<std::size_t>(x)] &
               0xFFFFFF;
    }

    // Lets the window's queued messages through for a while, so that what the desktop did reaches it.
    static void PumpMessages(int rounds)
    {
        for (int i = 0; i < rounds; ++i) {
            MSG message;
            while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
                DispatchMessageA(&message);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    POINT m_place{900, 700};  // of the window on the screen
    HWND m_window = nullptr;
    bool m_engineOpen = false;
    ox::Camera* m_camera = nullptr;
    int m_width = 0;
};

}  // namespace shell_testing
