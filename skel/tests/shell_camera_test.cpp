/*
 * Tests the making, destroying and resizing of the shell's camera, with real rasters on the null
 * back end. Creation is checked for the colour and depth rasters and for the fatal error raised
 * when the colour raster is refused. The resize tests put a RecordingEngine over the open engine
 * so that they can choose the current video mode. Each test leaves its camera in m_camera, and
 * TearDown destroys it before closing the engine.
 */
#include "skel/shell_camera.h"

#include "engine/core/camera.h"
#include "engine/core/frame.h"
#include "engine/core/raster.h"
#include "platform/win32/tests/fatal_error_test_sink.h"
#include "platform/win32/window.h"
#include "skel/shell_engine.h"
#include "skel/shell_state.h"
#include "skel/tests/recording_engine.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

constexpr const char* kWindowClass = "ShellCameraTest";
constexpr float kViewWindow = 0.5f;
constexpr float kAspect = 4.0f / 3.0f;

// The engine opened on the null back end over a window kept in memory.
class ShellCamera : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("SKARNHOLM_VIDEO", "null", 1);
        ShellInitialise();
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = &DefWindowProcA;
        windowClass.lpszClassName = kWindowClass;
        RegisterClassA(&windowClass);
        m_window = CreateWindowExA(0, kWindowClass, "", WS_POPUP, 0, 0, 640, 480, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(m_window, nullptr);
        ASSERT_EQ(ShellOpenEngine(m_window), 1);
        // Set once the engine has opened, so that TearDown, which also runs after a failed SetUp,
        // does not close one that never did.
        m_engineOpen = true;
    }

    void TearDown() override
    {
        // Comes first because the camera's rasters belong to the open engine. The pointer may be
        // null here, which ShellDestroyCamera answers with 0.
        ShellDestroyCamera(m_camera);
        if (m_engineOpen) {
            ShellCloseEngine();
        }
        if (m_window) {
            DestroyWindow(m_window);
        }
        UnregisterClassA(kWindowClass, nullptr);
    }

    HWND m_window = nullptr;
    bool m_engineOpen = false;
    ox::Camera* m_camera = nullptr;
};

TEST_F(ShellCamera, IsACameraOnItsOwnFrameWithACameraRasterAndADepthRasterWhenAsked)
{
    m_camera = ShellCreateCamera(320, 200, true);
    ASSERT_NE(m_camera, nullptr);
    EXPECT_NE(ox::CameraGetFrame(m_camera), nullptr);
    ASSERT_NE(m_camera->frameBuffer, nullptr);
    EXPECT_EQ(m_camera->frameBuffer->type, ox::kRasterTypeCamera);
    EXPECT_EQ(m_camera->frameBuffer->width, 320);
    EXPECT_EQ(m_camera->frameBuffer->height, 200);
    ASSERT_NE(m_camera->depthBuffer, nullptr);
    EXPECT_EQ(m_camera->depthBuffer->type, ox::kRasterTypeZBuffer);
    EXPECT_EQ(m_camera->depthBuffer->width, 320);
    EXPECT_EQ(m_camera->depthBuffer->height, 200);

    // The first camera is destroyed before m_camera is reused, as TearDown knows just the last
    // one.
    EXPECT_EQ(ShellDestroyCamera(m_camera), 1);
    m_camera = ShellCreateCamera(320, 200, false);
    ASSERT_NE(m_camera, nullptr);
    EXPECT_EQ(m_camera->depthBuffer, nullptr);
    EXPECT_EQ(ShellDestroyCamera(nullptr), 0);
}

TEST_F(ShellCamera, ARefusedColourRasterEndsTheProgramWithCode666)
{
    // While the sink lives, a fatal error arrives as an exception instead of ending the test
    // program. The throw comes before the assignment, so m_camera stays null for TearDown.
    win32::testing::ScopedThrowingSink sink;
    try {
        // A width of -1 is what gets the colour raster refused.
        m_camera = ShellCreateCamera(-1, 480, true);
        FAIL() << "no fatal error";
    } catch (const win32::testing::FatalErrorRaised& error) {
        EXPECT_EQ(error.exitCode, 666);
        EXPECT_STREQ(error.what(), "Your screen is too small for window mode. Increase size above 1024x768.");
    }
}

TEST_F(ShellCamera, ResizeSizesBothRastersAndFitsTheViewWindowToTheShape)
{
    struct Case {
        const char* name;
        bool withRectangle;
        SShellRect rectangle;
        bool fullScreen;
        int width, height;
        float windowX, windowY;
    };
    // In a window the longer side gets the full 0.5 and the other is scaled by the shape: 800x600
    // gives y = 0.5 * 600 / 800 = 0.375, 300x600 gives x = 0.5 * 300 / 600 = 0.25, and 320x200
    // gives y = 0.5 * 200 / 320 = 0.3125. Full screen ignores the rectangle and divides by the
    // aspect passed in: 0.5 / (4/3) = 0.375, where the shape of 1280x1024 would have given 0.4.
    const Case cases[] = {
        {"wide window", true, {10, 20, 800, 600}, false, 800, 600, 0.5f, 0.375f},
        {"tall window", true, {0, 0, 300, 600}, false, 300, 600, 0.25f, 0.5f},
        {"square window", true, {0, 0, 400, 400}, false, 400, 400, 0.5f, 0.5f},
        {"no rectangle: the colour raster's own size", false, {}, false, 320, 200, 0.5f, 0.3125f},
        {"full screen takes the mode", true, {0, 0, 300, 600}, true, 1280, 1024, 0.5f, 0.375f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShellDestroyCamera(m_camera);
        // A new 320x200 camera for each case, so that the case without a rectangle finds this size
        // and not the one left by the case before.
        m_camera = ShellCreateCamera(320, 200, true);
        ASSERT_NE(m_camera, nullptr);
        // Lives for one pass of the loop, so the default table is back before the next camera is
        // made and before TearDown closes the engine.
        shell_testing::RecordingEngine modes;
        // Mode 0 lacks the full screen flag and mode 1 has it, so the choice of currentMode
        // decides which rule the resize follows.
        modes.modes = {SShellVideoMode{0, 0, 32, 0}, SShellVideoMode{1280, 1024, 32, kShellVideoModeFullScreen}};
        modes.currentMode = c.fullScreen ? 1 : 0;
        ShellResizeCamera(m_camera, c.withRectangle ? &c.rectangle : nullptr, kViewWindow, kAspect);
        EXPECT_EQ(m_camera->frameBuffer->width, c.width);
        EXPECT_EQ(m_camera->frameBuffer->height, c.height);
        EXPECT_EQ(m_camera->depthBuffer->width, c.width);
        EXPECT_EQ(m_camera->depthBuffer->height, c.height);
        EXPECT_FLOAT_EQ(m_camera->viewWindow.x, c.windowX);
        EXPECT_FLOAT_EQ(m_camera->viewWindow.y, c.windowY);
    }
}

TEST_F(ShellCamera, ResizeToNothingLeavesTheCameraAsItWas)
{
    m_camera = ShellCreateCamera(320, 200, true);
    ASSERT_NE(m_camera, nullptr);
    const ox::Vector2 before = m_camera->viewWindow;
    // Zero width, zero height and a negative width all count as empty. That differs from a null
    // rectangle, which stands for the colour raster's own size.
    for (const SShellRect& empty : {SShellRect{0, 0, 0, 100}, SShellRect{0, 0, 100, 0}, SShellRect{0, 0, -5, 50}}) {
        ShellResizeCamera(m_camera, &empty, kViewWindow, kAspect);
        EXPECT_EQ(m_camera->frameBuffer->width, 320);
        EXPECT_EQ(m_camera->frameBuffer->height, 200);
        EXPECT_FLOAT_EQ(m_camera->viewWindow.x, before.x);
        EXPECT_FLOAT_EQ(m_camera->viewWindow.y, before.y);
    }
    ShellResizeCamera(nullptr, nullptr, kViewWindow, kAspect);
}

}  // namespace
