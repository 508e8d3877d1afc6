/*
 * Checks the logo drawn when a camera update ends: where its quad lands, which render states are
 * set and put back, and when nothing is drawn. Stubs take the place of the device functions and
 * the driver's end update and record into one shared log. Each draw describes the frame buffer by
 * hand, clears the log and then ends the update, so the expectations concern the latest draw only.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/core/camera.h"
#include "engine/core/engine_instance.h"
#include "engine/core/immediate_2d_vertex.h"
#include "engine/core/raster.h"
#include "engine/core/standard_functions.h"
#include "engine/core/texture_logo.h"
#include "texture_fixture.h"

namespace ox::test {

namespace {

// The render states and the 2D draws of the device, and the driver's camera end update.
struct DeviceLog {
    std::vector<std::pair<std::int32_t, void*>> sets;
    std::vector<std::int32_t> gets;
    std::vector<Immediate2DVertex> vertices;
    std::int32_t primitive = 0;
    std::int32_t endUpdates = 0;
};
// Global because the stubs are plain functions without a pointer to the fixture.
DeviceLog deviceLog;

// Every state reads back as 100 plus its code.
int GetState(std::int32_t state, void* out)
{
    deviceLog.gets.push_back(state);
    *static_cast<void**>(out) = reinterpret_cast<void*>(static_cast<std::intptr_t>(100 + state));
    return 1;
}

int SetState(std::int32_t state, void* value)
{
    deviceLog.sets.emplace_back(state, value);
    return 1;
}

int DrawPrimitive(std::int32_t type, Immediate2DVertex* vertices, std::int32_t count)
{
    deviceLog.primitive = type;
    // Copied during the call, so the checks do not depend on how long the caller's array lives.
    deviceLog.vertices.assign(vertices, vertices + count);
    return 1;
}

int EndUpdate(void*, void*, std::int32_t)
{
    ++deviceLog.endUpdates;
    return 1;
}

// The engine with its texture module open, so the logo raster exists, and a camera whose frame
// buffer is described by hand.
class CameraLogoTest : public TextureTest {
protected:
    void SetUp() override
    {
        TextureTest::SetUp();
        // Without the raster, the cases that expect no drawing could pass for the wrong reason.
        ASSERT_NE(LogoRasterGet(), nullptr);
        deviceLog = DeviceLog{};
        engineInstance->deviceRecord.getRenderState = &GetState;
        engineInstance->deviceRecord.setRenderState = &SetState;
        engineInstance->deviceRecord.immediate2DRenderPrimitive = &DrawPrimitive;
        engineInstance->standardFunctions[kStandardCameraEndUpdate] = &EndUpdate;
        m_camera = CameraCreate();
        ASSERT_NE(m_camera, nullptr);
        m_camera->frameBuffer = &m_frameBuffer;
    }

    void TearDown() override
    {
        // The frame buffer is a member of the fixture, so the camera is detached from it before
        // being destroyed.
        m_camera->frameBuffer = nullptr;
        CameraDestroy(m_camera);
        TextureTest::TearDown();
    }

    struct FrameBuffer {
        std::int32_t width, height;
        std::int16_t x, y;
    };

    void Draw(FrameBuffer frameBuffer, Vector2 window)
    {
        m_frameBuffer = Raster{};
        // The reset above clears the parent, so it is pointed back at the raster itself on each
        // draw.
        m_frameBuffer.parent = &m_frameBuffer;
        m_frameBuffer.width = frameBuffer.width;
        m_frameBuffer.height = frameBuffer.height;
        m_frameBuffer.offsetX = frameBuffer.x;
        m_frameBuffer.offsetY = frameBuffer.y;
        CameraSetViewWindow(m_camera, &window);
        // Cleared after the view window is set, so the log holds only what ending the update does.
        deviceLog = DeviceLog{};
        CameraEndUpdate(m_camera);
    }

    Camera* m_camera = nullptr;
    Raster m_frameBuffer{};
};

// The corners run upper left, lower left, lower right, upper right, which a fan turns into two
// triangles; the texture coordinates follow the same order.
void ExpectQuad(const Camera* camera, float left, float top, float width, float height)
{
    // Leaves the helper before the loop could index vertices that were never drawn.
    ASSERT_EQ(deviceLog.vertices.size(), 4u);
    EXPECT_EQ(deviceLog.primitive, kPrimitiveTriangleFan);
    const float xs[4] = {left, left, left + width, left + width};
    const float ys[4] = {top, top + height, top + height, top};
    const float us[4] = {0, 0, 1, 1};
    const float vs[4] = {0, 1, 1, 0};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(deviceLog.vertices[i].x, xs[i]);
        EXPECT_EQ(deviceLog.vertices[i].y, ys[i]);
        EXPECT_EQ(deviceLog.vertices[i].u, us[i]);
        EXPECT_EQ(deviceLog.vertices[i].v, vs[i]);
        EXPECT_EQ(deviceLog.vertices[i].colour, 0xFFFFFFFFu);
        // The quad lies at the device's near depth, and its reciprocal w comes from the camera's
        // near plane to match.
        EXPECT_EQ(deviceLog.vertices[i].z, engineInstance->deviceRecord.zBufferNear);
        EXPECT_EQ(deviceLog.vertices[i].reciprocalW, 1.0f / camera->nearPlane);
    }
}

TEST_F(CameraLogoTest, LogoIsPlacedInTheLowerLeftCornerBeforeTheDriverEndsTheUpdate)
{
    // The logo keeps 16 from the left edge and 24 from the bottom: 480 - 24 - 32 = 424.
    Draw({640, 480, 0, 0}, {1.0f, 0.75f});
    ExpectQuad(m_camera, 16, 424, 64, 32);
    EXPECT_EQ(deviceLog.endUpdates, 1);
    // In a low frame buffer the height is what two margins of 24 leave: 100 - 48 = 52.
    Draw({640, 100, 0, 0}, {1.0f, 0.01f});
    ExpectQuad(m_camera, 16, 24, 6, 52);
    // The frame buffer's offset moves the quad without resizing it: 16 + 100 = 116 and 424 + 50 =
    // 474.
    Draw({640, 480, 100, 50}, {1.0f, 0.75f});
    ExpectQuad(m_camera, 116, 474, 64, 32);
}

TEST_F(CameraLogoTest, StatesAreSetForTheLogoRasterAndRestoredInOrder)
{
    Draw({640, 480, 0, 0}, {1.0f, 0.75f});
    // The order in which the states are read is also the order in which they are written back.
    const std::vector<std::int32_t> saved{6, 8, 12, 10, 11, 1, 9, 20, 3, 4};
    EXPECT_EQ(deviceLog.gets, saved);
    const auto value = [](std::intptr_t v) { return reinterpret_cast<void*>(v); };
    // Nine states are set for the logo. State 2 is set without being saved, while 3 and 4 are
    // saved and written back without being set by their own codes.
    std::vector<std::pair<std::int32_t, void*>> expected{{6, value(0)},  {8, value(0)},  {12, value(0)},
                                                         {10, value(5)}, {11, value(6)}, {1, LogoRasterGet()},
                                                         {9, value(2)},  {20, value(1)}, {2, value(1)}};
    for (std::int32_t state : saved) {
        // The stub reported 100 plus the code, so state 6 must be restored to 106.
        expected.emplace_back(state, value(100 + state));
    }
    EXPECT_EQ(deviceLog.sets, expected);
}

TEST_F(CameraLogoTest, NothingIsDrawnWithoutRoomOrWithoutAFrameBuffer)
{
    // Each case leaves no visible quad. A height of 48 is used up by two margins of 24, and at
    // offset -100 the quad would end at -100 + 16 + 64 = -20, left of the screen.
    const struct {
        const char* name;
        FrameBuffer frameBuffer;
        Vector2 window;
    } cases[] = {
        {"empty frame buffer", {0, 0, 0, 0}, {1.0f, 1.0f}},
        {"too narrow", {9, 480, 0, 0}, {1.0f, 0.75f}},
        {"too low", {640, 48, 0, 0}, {1.0f, 0.75f}},
        {"zero view window", {640, 480, 0, 0}, {1.0f, 0.0f}},
        {"far off to the left", {640, 480, -100, 0}, {1.0f, 0.75f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Draw(c.frameBuffer, c.window);
        EXPECT_TRUE(deviceLog.vertices.empty());
        EXPECT_TRUE(deviceLog.sets.empty());
        // The driver must still end the update exactly once when the logo is left out.
        EXPECT_EQ(deviceLog.endUpdates, 1);
    }
    m_camera->frameBuffer = nullptr;
    deviceLog = DeviceLog{};
    CameraEndUpdate(m_camera);
    EXPECT_TRUE(deviceLog.vertices.empty());
    EXPECT_EQ(deviceLog.endUpdates, 1);
}

}  // namespace

}  // namespace ox::test
