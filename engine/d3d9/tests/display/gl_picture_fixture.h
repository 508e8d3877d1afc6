#pragma once
// The engine drawing through the gl back end into a small window of its own, and the frame it drew
// read back for pixel checks. The engine is opened straight on the driver; a test that needs more
// around it (the shell's open, with its charset and file systems) opens it its own way.

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "engine/core/engine.h"
#include "engine/d3d9/d3d9_device.h"
#include "engine/d3d9/d3d9_device_state.h"
#include "platform/d3d9/d3d9.h"
#include "platform/d3d9/tests/display/surface_pixels.h"
#include "platform/win32/window.h"

namespace ox::testing {

class GlPictureTest : public ::testing::Test {
protected:
    GlPictureTest(int width, int height, const char* windowClass)
        : m_windowWidth(width), m_windowHeight(height), m_windowClass(windowClass)
    {
    }

    void SetUp() override
    {
        ::setenv("SKARNHOLM_VIDEO", "gl", 1);
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = &QuietProcedure;
        windowClass.lpszClassName = m_windowClass;
        RegisterClassA(&windowClass);
        m_window = CreateWindowExA(0, m_windowClass, "", WS_POPUP, 0, 0, m_windowWidth, m_windowHeight, nullptr,
                                   nullptr, nullptr, nullptr);
        ASSERT_NE(m_window, nullptr);
        ASSERT_TRUE(OpenEngine(m_window));
        m_engineOpen = true;
        D3DADAPTER_IDENTIFIER9 identifier{};
        d3d9Device.direct3d->GetAdapterIdentifier(0, 0, &identifier);
        ASSERT_EQ(std::strncmp(identifier.Description, "OpenGL", 6), 0) << "the gl back end did not start";
    }

    void TearDown() override
    {
        if (m_engineOpen) {
            CloseEngine();
        }
        if (m_window != nullptr) {
            DestroyWindow(m_window);
        }
        UnregisterClassA(m_windowClass, GetModuleHandleA(nullptr));
    }

    virtual bool OpenEngine(HWND window)
    {
        EngineSetDriver(D3D9GetEngineDriver());
        EngineOpenParams params{window};
        return EngineInit(nullptr, 0, 0x400000) == 1 && EngineOpen(&params) == 1 && EngineStart() == 1;
    }

    virtual void CloseEngine()
    {
        EngineStop();
        EngineClose();
        EngineTerm();
    }

    // The back buffer as X8R8G8B8 values, row by row.
    std::vector<D3DCOLOR> ReadBackBuffer()
    {
        d3d9::testing::SurfacePixels read = d3d9::testing::ReadBackBufferPixels(d3d9Device.device);
        m_width = read.width;
        return std::move(read.pixels);
    }

    D3DCOLOR Pixel(const std::vector<D3DCOLOR>& pixels, int x, int y) const
    {
        return pixels[static_cast<std::size_t>(y) * m_width + static_cast<std::size_t>(x)] & 0xFFFFFF;
    }

    static bool Near(D3DCOLOR actual, D3DCOLOR expected, int tolerance = 3)
    {
        return d3d9::testing::ColourNear(actual, expected, tolerance);
    }

    HWND m_window = nullptr;
    bool m_engineOpen = false;
    UINT m_width = 0;

private:
    static LRESULT QuietProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        return DefWindowProcA(window, message, wParam, lParam);
    }

    int m_windowWidth;
    int m_windowHeight;
    const char* m_windowClass;
};

}  // namespace ox::testing
