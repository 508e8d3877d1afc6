#pragma once
// The engine on gl with a camera of a square window's size at the world origin, looking along +z with
// +y up and a view window of 1, and the frame it drew read back before the camera's end adds the logo.

#include <cstdint>
#include <vector>

#include "engine/core/camera.h"
#include "engine/core/engine_instance.h"
#include "engine/core/engine_render_state.h"
#include "engine/core/frame.h"
#include "engine/core/image.h"
#include "engine/core/raster.h"
#include "engine/d3d9/tests/display/gl_picture_fixture.h"

namespace ox::testing {

struct ScreenPoint {
    float x;
    float y;
};

class GlCameraPictureTest : public GlPictureTest {
protected:
    static constexpr int kSide = 128;
    static constexpr ColorRGBA kClearColour = {0, 32, 96, 255};
    static constexpr D3DCOLOR kClearPixel = 0x002060;
    static constexpr std::int32_t kClearFrameAndDepth = 0x3;
    static constexpr std::uint32_t kCullNone = 1;

    explicit GlCameraPictureTest(const char* windowClass) : GlCameraPictureTest(windowClass, kSide, kSide) {}
    // A window and camera rasters of that size; the view window stays 1 by 1 unless the test sets it.
    GlCameraPictureTest(const char* windowClass, int width, int height)
        : GlPictureTest(width, height, windowClass), m_frameWidth(width), m_frameHeight(height)
    {
    }

    // Where a world point lands on the screen: a point at distance z and x = z is at the left edge.
    static ScreenPoint ScreenOf(float x, float y, float z)
    {
        return ScreenPoint{(1.0f - x / z) * kSide / 2, (1.0f - y / z) * kSide / 2};
    }

    void SetUp() override
    {
        GlPictureTest::SetUp();
        m_camera = CameraCreate();
        ASSERT_NE(m_camera, nullptr);
        m_frame = FrameCreate();
        ASSERT_NE(m_frame, nullptr);
        FramedObjectSetFrame(&m_camera->object, m_frame);
        m_camera->frameBuffer = RasterCreate(m_frameWidth, m_frameHeight, 0, kRasterTypeCamera);
        m_camera->depthBuffer = RasterCreate(m_frameWidth, m_frameHeight, 0, kRasterTypeZBuffer);
        ASSERT_NE(m_camera->frameBuffer, nullptr);
        ASSERT_NE(m_camera->depthBuffer, nullptr);
        CameraSetNearClipPlane(m_camera, 0.1f);
        CameraSetFarClipPlane(m_camera, 100.0f);
        SetState(kEngineStateCullMode, kCullNone);
    }

    void TearDown() override
    {
        if (m_camera != nullptr) {
            FramedObjectSetFrame(&m_camera->object, nullptr);
            RasterDestroy(m_camera->frameBuffer);
            RasterDestroy(m_camera->depthBuffer);
            CameraDestroy(m_camera);
        }
        if (m_frame != nullptr) {
            FrameDestroy(m_frame);
        }
        GlPictureTest::TearDown();
    }

    static void SetState(std::int32_t state, std::uintptr_t value)
    {
        engineInstance->deviceRecord.setRenderState(state, reinterpret_cast<void*>(value));
    }

    void BeginFrame()
    {
        ASSERT_NE(CameraBeginUpdate(m_camera), nullptr);
        ASSERT_NE(CameraClear(m_camera, &kClearColour, kClearFrameAndDepth), nullptr);
    }

    // The frame as drawn, before the camera's end adds the logo.
    std::vector<D3DCOLOR> EndFrame()
    {
        std::vector<D3DCOLOR> frame = ReadBackBuffer();
        CameraEndUpdate(m_camera);
        CameraShowRaster(m_camera, m_window, 0);
        return frame;
    }

    Camera* m_camera = nullptr;
    Frame* m_frame = nullptr;

private:
    int m_frameWidth;
    int m_frameHeight;
};

}  // namespace ox::testing
