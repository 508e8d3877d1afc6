#pragma once
// The driver started on the null back end with native rasters, in a 640 x 480 window kept in
// memory, with a camera whose frame buffer is a camera raster of the window's size.

#include "engine/core/camera.h"
#include "engine/core/raster.h"
#include "engine/d3d9/d3d9_camera.h"
#include "engine/d3d9/tests/native_raster_fixture.h"
#include "platform/win32/window.h"

namespace ox::testing {

class D3D9CameraTest : public NativeRasterTest {
protected:
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 480;

    void SetUp() override
    {
        NativeRasterTest::SetUp();
        m_window = MakeWindow(kClassName, kWidth, kHeight);
        ASSERT_NE(m_window, nullptr);
        m_params.windowHandle = m_window;
        StartNative();
        m_frameBuffer = Make(kWidth, kHeight, kRasterTypeCamera);
        ASSERT_NE(m_frameBuffer, nullptr);
        m_camera = CameraCreate();
        ASSERT_NE(m_camera, nullptr);
        m_camera->frameBuffer = m_frameBuffer;
    }

    void TearDown() override
    {
        CameraDestroy(m_camera);
        NativeRasterTest::TearDown();
        DestroyWindow(m_window);
        UnregisterClassA(kClassName, nullptr);
    }

    // A window of the class (registered on first use) kept in memory.
    static HWND MakeWindow(const char* className, int width, int height)
    {
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = &DefWindowProcA;
        windowClass.lpszClassName = className;
        RegisterClassA(&windowClass);
        return CreateWindowExA(0, className, "", 0, 0, 0, width, height, nullptr, nullptr, nullptr, nullptr);
    }

    // Makes the frame buffer a view of a rectangle of the window's camera raster.
    void PlaceFrameBuffer(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height)
    {
        Raster* view = Make(0, 0, kRasterTypeCamera | kRasterFlagDontAllocate);
        ASSERT_NE(view, nullptr);
        const RasterRect rect{x, y, width, height};
        ASSERT_NE(RasterSubRaster(view, m_frameBuffer, &rect), nullptr);
        m_camera->frameBuffer = view;
    }

    int Begin() { return D3D9BeginCameraUpdate(nullptr, m_camera, 0); }
    int End() { return D3D9EndCameraUpdate(nullptr, m_camera, 0); }
    int Show(std::int32_t flags = 0) { return D3D9PresentRaster(m_camera->frameBuffer, nullptr, flags); }

    static const D3DVIEWPORT9& Viewport() { return Null().State().viewport; }

    static constexpr const char* kClassName = "D3D9CameraTestWindow";
    HWND m_window = nullptr;
    Raster* m_frameBuffer = nullptr;
    Camera* m_camera = nullptr;
};

}  // namespace ox::testing
