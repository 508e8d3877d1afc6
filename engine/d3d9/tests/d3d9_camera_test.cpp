/*
 * Drives camera updates, clears and presents through the fixture's Begin, End and Show, then
 * compares the driver's own state with the calls, transforms and present parameters recorded by
 * the null device. The tests pin down one frame protocol: the first Begin opens the scene, further
 * cameras share it, End leaves it open and Show closes it. Resizes, lost devices and changes of
 * the retrace flag are met inside Begin or Show by resetting the device, so many tests count
 * resets as well as scenes.
 */
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/frame.h"
#include "engine/core/image.h"
#include "engine/d3d9/d3d9_camera.h"
#include "engine/d3d9/d3d9_dynamic_vertex_buffers.h"
#include "engine/d3d9/d3d9_render_state_cache.h"
#include "engine/d3d9/tests/d3d9_camera_fixture.h"

namespace ox::testing {
namespace {

// Direct3D takes float render states as the bit pattern in a DWORD; memcpy gets the float back
// without breaking the aliasing rules.
float FromBits(DWORD bits)
{
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

// The frame buffer is a view inside the window's raster, so the render target stays the whole back
// buffer and only the viewport carries the view's offset and size.
TEST_F(D3D9CameraTest, BeginUpdateBeginsTheSceneOnTheBackBufferWithTheFrameBuffersViewport)
{
    PlaceFrameBuffer(100, 50, 320, 200);
    ASSERT_EQ(Begin(), 1);
    EXPECT_TRUE(d3d9Device.sceneBegun);
    EXPECT_EQ(Count("BeginScene"), 1u);
    EXPECT_EQ(D3D9GetRenderingCamera(), m_camera);
    EXPECT_EQ(Null().State().renderTargets[0].Get(), Null().BackBuffer());
    const D3DVIEWPORT9& viewport = Viewport();
    EXPECT_EQ(viewport.X, 100u);
    EXPECT_EQ(viewport.Y, 50u);
    EXPECT_EQ(viewport.Width, 320u);
    EXPECT_EQ(viewport.Height, 200u);
    EXPECT_EQ(viewport.MaxZ, 1.0f);

    // A second camera in the same frame does not begin the scene again.
    ASSERT_EQ(Begin(), 1);
    EXPECT_EQ(Count("BeginScene"), 1u);
    EXPECT_EQ(Count("Reset"), 0u);
}

TEST_F(D3D9CameraTest, BeginUpdateQueuesTheFogRangeOfTheCamera)
{
    m_camera->fogPlane = 12.5f;
    m_camera->farPlane = 80.0f;
    ASSERT_EQ(Begin(), 1);
    // Begin only queues the fog states in the cache; without this flush the null device would not
    // have them yet.
    ASSERT_EQ(D3D9FlushRenderStates(), 1);
    EXPECT_EQ(FromBits(Null().RenderState(D3DRS_FOGSTART)), 12.5f);
    EXPECT_EQ(FromBits(Null().RenderState(D3DRS_FOGEND)), 80.0f);
}

// The point through the device's view and projection, divided by w.
Vector3 DeviceProjected(const Vector3& point, const D3DMATRIX& view, const D3DMATRIX& projection)
{
    // Direct3D multiplies row vectors from the left, so the translation sits in row 3 of the
    // matrix and the 1 in the fourth place brings it in.
    const float in[4] = {point.x, point.y, point.z, 1.0f};
    float viewed[4] = {};
    float projected[4] = {};
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            viewed[column] += in[row] * view.m[row][column];
        }
    }
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            projected[column] += viewed[row] * projection.m[row][column];
        }
    }
    // In a perspective projection the fourth component varies with depth, so the corners reach the
    // -1 to 1 range only after this division.
    return Vector3{projected[0] / projected[3], projected[1] / projected[3], projected[2] / projected[3]};
}

// The device draws what the camera's frustum holds: each frustum corner lands on its corner of the
// viewport (the camera's right is the device's left), near corners at depth 0 and far ones at 1,
// whatever the view window, offset and projection.
TEST_F(D3D9CameraTest, TheProjectionMapsTheCamerasFrustumCornersOntoTheViewportCorners)
{
    // The frame is both turned and moved, and the view window and offset are uneven, so a swapped
    // axis, a lost offset or a wrong sign shows up at some corner.
    Frame* frame = FrameCreate();
    ASSERT_NE(frame, nullptr);
    FramedObjectSetFrame(&m_camera->object, frame);
    const Vector3 yAxis{0.0f, 1.0f, 0.0f};
    const Vector3 position{1.0f, 2.0f, 3.0f};
    FrameRotate(frame, &yAxis, 30.0f, kCombineReplace);
    FrameTranslate(frame, &position, kCombinePostConcat);
    const Vector2 window{0.5f, 0.25f};
    const Vector2 offset{0.2f, 0.1f};
    CameraSetViewWindow(m_camera, &window);
    CameraSetViewOffset(m_camera, &offset);
    CameraSetNearClipPlane(m_camera, 1.0f);
    CameraSetFarClipPlane(m_camera, 5.0f);
    // Corners in the frustum's order: (+right, +up), (-right, +up), (-right, -up), (+right, -up).
    constexpr float kDeviceX[4] = {-1.0f, 1.0f, 1.0f, -1.0f};
    constexpr float kDeviceY[4] = {1.0f, 1.0f, -1.0f, -1.0f};
    // Nothing is presented between the two passes, so the second Begin must send new transforms
    // although the scene is already begun.
    for (const std::int32_t projection : {kCameraPerspective, kCameraParallel}) {
        CameraSetProjection(m_camera, projection);
        CameraSyncFrame(m_camera);
        ASSERT_EQ(Begin(), 1);
        const D3DMATRIX view = Null().Transform(D3DTS_VIEW);
        const D3DMATRIX deviceProjection = Null().Transform(D3DTS_PROJECTION);
        // Corners 0 to 3 lie on the near plane and 4 to 7 on the far one, both in the same order.
        // Corner 5 is far, left and up for the camera, so it is expected at x = 1, y = 1, depth 1.
        for (int k = 0; k < kFrustumCornerCount; ++k) {
            const Vector3 device = DeviceProjected(m_camera->frustumCorners[k], view, deviceProjection);
            EXPECT_NEAR(device.x, kDeviceX[k % 4], 1e-4f) << projection << " corner " << k;
            EXPECT_NEAR(device.y, kDeviceY[k % 4], 1e-4f) << projection << " corner " << k;
            EXPECT_NEAR(device.z, k < 4 ? 0.0f : 1.0f, 1e-4f) << projection << " corner " << k;
        }
    }
    // The camera outlives this test body and is destroyed in TearDown, so it must let go of the
    // frame before the frame is destroyed.
    FramedObjectSetFrame(&m_camera->object, nullptr);
    FrameDestroy(frame);
}

// With the camera at (1, 2, 3) and no rotation, its own position must come out at the origin: x is
// 1 * -1 + 1 = 0, y is 2 - 2 = 0 and z is 3 - 3 = 0. The mirrored x axis is why the x translation
// is +1 while the other two are negative.
TEST_F(D3D9CameraTest, ViewIsTheInverseOfTheCameraFrameWithXMirrored)
{
    Frame* frame = FrameCreate();
    ASSERT_NE(frame, nullptr);
    FramedObjectSetFrame(&m_camera->object, frame);
    const Vector3 position{1.0f, 2.0f, 3.0f};
    FrameTranslate(frame, &position, kCombineReplace);
    ASSERT_EQ(Begin(), 1);
    const D3DMATRIX view = Null().Transform(D3DTS_VIEW);
    EXPECT_EQ(view.m[0][0], -1.0f);
    EXPECT_EQ(view.m[1][1], 1.0f);
    EXPECT_EQ(view.m[2][2], 1.0f);
    EXPECT_EQ(view.m[3][0], 1.0f);
    EXPECT_EQ(view.m[3][1], -2.0f);
    EXPECT_EQ(view.m[3][2], -3.0f);
    EXPECT_EQ(view.m[0][3], 0.0f);
    EXPECT_EQ(view.m[3][3], 1.0f);
    FramedObjectSetFrame(&m_camera->object, nullptr);
    FrameDestroy(frame);
}

TEST_F(D3D9CameraTest, MinimisedOrEmptyWindowSkipsTheFrame)
{
    ShowWindow(m_window, SW_SHOWMINIMIZED);
    EXPECT_EQ(Begin(), 0);
    const ColorRGBA black{0, 0, 0, 255};
    EXPECT_EQ(D3D9ClearCamera(m_camera, const_cast<ColorRGBA*>(&black), 1), 0);
    ShowWindow(m_window, SW_SHOWNORMAL);
    // The window is shown again but has no width. The update is still refused, and no reset to an
    // empty back buffer is tried.
    SetWindowPos(m_window, nullptr, 0, 0, 0, kHeight, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(Begin(), 0);
    EXPECT_EQ(Count("BeginScene"), 0u);
    EXPECT_EQ(Count("Clear"), 0u);
    EXPECT_EQ(Count("Reset"), 0u);
}

// The new size is taken over into the chosen mode as well as the present parameters, so the Begin
// after the present finds nothing changed and the reset count stays at 1.
TEST_F(D3D9CameraTest, ResizedWindowResetsTheDeviceOnceAtTheNewSize)
{
    SetWindowPos(m_window, nullptr, 0, 0, 800, 600, SWP_NOMOVE | SWP_NOZORDER);
    ASSERT_EQ(Begin(), 1);
    EXPECT_EQ(Null().ResetCount(), 1u);
    EXPECT_EQ(Null().PresentParameters().BackBufferWidth, 800u);
    EXPECT_EQ(Null().PresentParameters().BackBufferHeight, 600u);
    EXPECT_EQ(d3d9Device.chosenMode.width, 800u);
    EXPECT_EQ(d3d9Device.chosenMode.height, 600u);
    EXPECT_EQ(Null().State().renderTargets[0].Get(), Null().BackBuffer());
    ASSERT_EQ(Show(), 1);
    ASSERT_EQ(Begin(), 1);
    EXPECT_EQ(Null().ResetCount(), 1u);
}

// The reset ends the scene the first camera began, so the second update has to begin another: two
// BeginScene calls within one frame, with the device in a scene afterwards.
TEST_F(D3D9CameraTest, ResizeSeenByASecondCameraOfTheFrameBeginsTheSceneAgain)
{
    ASSERT_EQ(Begin(), 1);
    SetWindowPos(m_window, nullptr, 0, 0, 800, 600, SWP_NOMOVE | SWP_NOZORDER);
    ASSERT_EQ(Begin(), 1);
    EXPECT_EQ(Null().ResetCount(), 1u);
    EXPECT_EQ(Count("BeginScene"), 2u);
    EXPECT_TRUE(Null().State().inScene);
}

TEST_F(D3D9CameraTest, RefusedResizeKeepsTheOldSizeAndFitsTheWindowBack)
{
    SetWindowLongA(m_window, GWL_STYLE, 0x1000000);
    SetWindowPos(m_window, nullptr, 0, 0, 800, 600, SWP_NOMOVE | SWP_NOZORDER);
    // The first reset, to 800 x 600, is refused and a second one with the old 640 x 480 succeeds,
    // hence two Reset calls and an update that still returns 1. The window is then fitted to the
    // back buffer, and the style bit set above is cleared.
    Null().FailNextCalls("Reset", D3DERR_INVALIDCALL);
    ASSERT_EQ(Begin(), 1);
    EXPECT_EQ(Count("Reset"), 2u);
    EXPECT_EQ(Null().PresentParameters().BackBufferWidth, static_cast<UINT>(kWidth));
    EXPECT_EQ(d3d9Device.chosenMode.width, static_cast<UINT>(kWidth));
    RECT client{};
    ASSERT_TRUE(GetClientRect(m_window, &client));
    EXPECT_EQ(client.right - client.left, kWidth);
    EXPECT_EQ(client.bottom - client.top, kHeight);
    EXPECT_EQ(GetWindowLongA(m_window, GWL_STYLE) & 0x1000000, 0);
}

// While the device is lost Begin returns 0 before touching the scene, so the caller skips the
// frame. Once a reset is possible, the next Begin does it and goes on to begin the scene in the
// same call.
TEST_F(D3D9CameraTest, LostDeviceSkipsFramesUntilItIsResetAndRestored)
{
    Null().LoseDevice();
    EXPECT_EQ(Begin(), 0);
    EXPECT_FALSE(d3d9Device.sceneBegun);
    EXPECT_EQ(Count("BeginScene"), 0u);
    Null().MakeDeviceResettable();
    ASSERT_EQ(Begin(), 1);
    EXPECT_EQ(Null().ResetCount(), 1u);
    EXPECT_TRUE(d3d9Device.sceneBegun);
}

TEST_F(D3D9CameraTest, ClearSendsTheColourAndTheFlagsTheDepthFormatAllows)
{
    PlaceFrameBuffer(10, 20, 30, 40);
    const ColorRGBA colour{0x11, 0x22, 0x33, 0x44};
    struct Case {
        bool stencil;
        std::int32_t flags;
        DWORD expected;
        D3DCOLOR colour;
    };
    // Flag bit 1 asks for colour, 2 for depth and 4 for stencil. With a stencil format, a depth
    // clear takes the stencil along; without one the stencil flag is dropped, so 6 becomes depth
    // alone. The colour (0x11, 0x22, 0x33, 0x44) is packed alpha first as 0x44112233, and is 0
    // when the target is not cleared.
    const Case cases[] = {
        {true, 1, D3DCLEAR_TARGET, 0x44112233u},
        {true, 2, D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0u},
        {true, 4, D3DCLEAR_STENCIL, 0u},
        {true, 7, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0x44112233u},
        {false, 2, D3DCLEAR_ZBUFFER, 0u},
        {false, 6, D3DCLEAR_ZBUFFER, 0u},
        {false, 5, D3DCLEAR_TARGET, 0x44112233u},
    };
    for (const Case& c : cases) {
        d3d9Device.depthHasStencil = c.stencil;
        // Earlier records are dropped so that each case sees exactly its own Clear call.
        Null().ClearRecords();
        ASSERT_EQ(D3D9ClearCamera(m_camera, const_cast<ColorRGBA*>(&colour), c.flags), 1);
        const std::vector<d3d9::RecordedCall> clears = Null().Calls().Named("Clear");
        ASSERT_EQ(clears.size(), 1u) << c.flags;
        EXPECT_EQ(clears[0].arguments[1], c.expected) << c.stencil << " " << c.flags;
        EXPECT_EQ(clears[0].arguments[2], c.colour) << c.flags;
        EXPECT_EQ(clears[0].arguments[3], d3d9::CallArgument(1.0f));
    }
    // No update was begun, so the clear itself must have set this viewport; Direct3D limits a
    // clear to it, which keeps the rest of the back buffer untouched.
    EXPECT_EQ(Viewport().X, 10u);
    EXPECT_EQ(Viewport().Y, 20u);
    EXPECT_EQ(Viewport().Width, 30u);
    EXPECT_EQ(Viewport().Height, 40u);
}

// The scene stays open so that another camera can draw in the same frame; only the rendering
// camera is forgotten.
TEST_F(D3D9CameraTest, EndUpdateLeavesTheSceneBegunAndForgetsTheCamera)
{
    ASSERT_EQ(Begin(), 1);
    EXPECT_EQ(End(), 1);
    EXPECT_EQ(D3D9GetRenderingCamera(), nullptr);
    EXPECT_TRUE(d3d9Device.sceneBegun);
    EXPECT_EQ(Count("EndScene"), 0u);
}

TEST_F(D3D9CameraTest, ShowRasterEndsTheScenePresentsAndRotatesTheBuffers)
{
    ASSERT_EQ(Begin(), 1);
    ASSERT_EQ(End(), 1);
    // The slot is noted before the present, which must move on to another dynamic vertex buffer
    // for the next frame.
    const int slot = d3d9DynamicVertexBuffers.current;
    ASSERT_EQ(Show(), 1);
    EXPECT_FALSE(d3d9Device.sceneBegun);
    EXPECT_EQ(Count("EndScene"), 1u);
    EXPECT_EQ(Null().PresentCount(), 1u);
    EXPECT_NE(d3d9DynamicVertexBuffers.current, slot);
    EXPECT_EQ(Count("Reset"), 0u);
}

// Only a change of the flag costs a reset. The first 1 differs from the state at start and resets,
// the second does not, and the following 0 and 1 each reset again, giving running totals of 1, 1,
// 2 and 3.
TEST_F(D3D9CameraTest, AlternatingTheRetraceFlagResetsAtEachChange)
{
    const std::int32_t flags[] = {1, 1, 0, 1};
    const UINT resets[] = {1, 1, 2, 3};
    const UINT intervals[] = {D3DPRESENT_INTERVAL_ONE, D3DPRESENT_INTERVAL_ONE, D3DPRESENT_INTERVAL_IMMEDIATE,
                              D3DPRESENT_INTERVAL_ONE};
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(Show(flags[i]), 1);
        EXPECT_EQ(Null().ResetCount(), resets[i]) << i;
        EXPECT_EQ(Null().PresentParameters().PresentationInterval, intervals[i]) << i;
    }
}

TEST_F(D3D9CameraTest, DeviceLostAtPresentFailsUntilItIsResetAndRestored)
{
    std::vector<std::string> events;
    // The lambda captures nothing and reaches this run's vector through the static pointer, which
    // is therefore set before the callback is installed.
    static std::vector<std::string>* log = nullptr;
    log = &events;
    d3d9Device.restoreCallback = [] { log->push_back("restore"); };

    ASSERT_EQ(Begin(), 1);
    // The device is lost in the middle of a scene: the present fails, yet the scene must not stay
    // marked as begun, and no reset is tried while the device cannot take one.
    Null().LoseDevice();
    EXPECT_EQ(Show(), 0);
    EXPECT_FALSE(d3d9Device.sceneBegun);
    EXPECT_EQ(Null().ResetCount(), 0u);
    EXPECT_EQ(Begin(), 0);

    Null().MakeDeviceResettable();
    // The failed present resets the device and answers the reset's success.
    EXPECT_EQ(Show(), 1);
    EXPECT_EQ(Null().ResetCount(), 1u);
    EXPECT_EQ(events, std::vector<std::string>{"restore"});
    ASSERT_EQ(Begin(), 1);
    EXPECT_EQ(Show(), 1);
    // Three Show calls were made but only the last one presented: the first failed and the second
    // spent itself on the reset.
    EXPECT_EQ(Null().PresentCount(), 1u);
}

// A device stopped in the middle of a camera's update does not carry that camera into the next one.
TEST_F(D3D9CameraTest, StoppingTheDeviceForgetsTheCameraBeingRendered)
{
    ASSERT_EQ(Begin(), 1);
    // The stop arrives with no End before it, so the stop itself has to clear the rendering
    // camera; the start after it shows that the device can be brought up again.
    ASSERT_EQ(Request(kDeviceRequestStop), 1);
    EXPECT_EQ(D3D9GetRenderingCamera(), nullptr);
    EXPECT_EQ(Request(kDeviceRequestStart), 1);
}

}  // namespace
}  // namespace ox::testing
