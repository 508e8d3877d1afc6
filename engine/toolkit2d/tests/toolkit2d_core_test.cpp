/*
 * Checks the toolkit's shared state: camera, window, depth, flatness and the stack of
 * transformations. Mapping tests send 2D points through Toolkit2DGetCameraMatrix and compare them
 * with the corners of the camera's view, while the stack tests read Transform2DGetCurrent. Setting
 * a camera, a depth or a window changes that matrix, so each check has to follow the setting it is
 * about. The fixture supplies a first camera, m_camera, whose view is 640 by 480 pixels.
 */
#include <cmath>

#include "engine/core/camera.h"
#include "engine/core/raster.h"
#include "engine/core/vector.h"
#include "engine/toolkit2d/path2d.h"
#include "engine/toolkit2d/tests/toolkit2d_fixture.h"
#include "engine/toolkit2d/toolkit2d.h"
#include "engine/toolkit2d/transform2d.h"

namespace ox::test {

namespace {

// 2D points lie in the plane at the toolkit's depth, so that depth goes in as z.
Vector3 ToCamera(float x, float y)
{
    const Vector3 in{x, y, Toolkit2DGetDepth()};
    Vector3 out;
    Vector3TransformPoint(&out, &in, Toolkit2DGetCameraMatrix());
    return out;
}

void ExpectNear(const Vector3& actual, float x, float y)
{
    EXPECT_NEAR(actual.x, x, 1e-4f);
    EXPECT_NEAR(actual.y, y, 1e-4f);
}

// wx and wy are half the extents of the view at distance 1, as the corner checks at plus and minus
// wx and wy show.
struct ViewCase {
    std::int32_t width;
    std::int32_t height;
    float wx;
    float wy;
    std::int32_t projection;
    float depth;
};

}  // namespace

TEST_F(Toolkit2DTest, WindowCornersAndPixelStepFollowTheView)
{
    const ViewCase cases[] = {
        {640, 480, 0.5f, 0.375f, kCameraPerspective, 1.0f}, {640, 480, 0.5f, 0.375f, kCameraPerspective, 2.0f},
        {1280, 720, 0.8f, 0.45f, kCameraParallel, 3.0f},    {300, 600, 0.25f, 0.5f, kCameraPerspective, 1.5f},
        {300, 600, 0.25f, 0.5f, kCameraParallel, 1.0f},
    };
    for (const ViewCase& view : cases) {
        // Width and height read as one number in a failure message: 1280 by 720 shows as 12800720.
        SCOPED_TRACE(view.width * 10000 + view.height);
        Camera* camera = MakeCamera(view.width, view.height, view.wx, view.wy);
        camera->projection = view.projection;
        ASSERT_EQ(Toolkit2DSetCamera(camera), 1);
        ASSERT_EQ(Toolkit2DSetDepth(view.depth), 1);
        // The shorter side of the view spans 1 and the longer one its ratio to it: 0.5 by 0.375
        // gives 1.3333 by 1, and 0.25 by 0.5 gives 1 by 2.
        const bool wide = view.wx >= view.wy;
        const float spanX = wide ? view.wx / view.wy : 1.0f;
        const float spanY = wide ? 1.0f : view.wy / view.wx;
        float x, y, w, h;
        Toolkit2DGetWindow(&x, &y, &w, &h);
        EXPECT_FLOAT_EQ(x, 0.0f);
        EXPECT_FLOAT_EQ(y, 0.0f);
        EXPECT_FLOAT_EQ(w, spanX);
        EXPECT_FLOAT_EQ(h, spanY);
        // A perspective view widens with distance and a parallel one does not. At depth 2 the
        // first view's lower-left corner is at (1, -0.75); the parallel view at depth 3 keeps its
        // 0.8 by 0.45.
        const float d = view.projection == kCameraParallel ? 1.0f : view.depth;
        // Camera x runs to the left of the view: the lower-left corner is at +wx.
        ExpectNear(ToCamera(0.0f, 0.0f), view.wx * d, -view.wy * d);
        ExpectNear(ToCamera(spanX, spanY), -view.wx * d, view.wy * d);
        Vector2 px, py, origin;
        // One pixel is the window's span over the raster's size, for example 1.3333 / 640 =
        // 0.0020833 in x, and origin is the window's lower-left corner.
        ASSERT_EQ(Toolkit2DGetPixelStep(&px, &py, &origin), 1);
        EXPECT_NEAR(px.x, spanX / view.width, 1e-6f);
        EXPECT_NEAR(px.y, 0.0f, 1e-6f);
        EXPECT_NEAR(py.x, 0.0f, 1e-6f);
        EXPECT_NEAR(py.y, spanY / view.height, 1e-6f);
        EXPECT_NEAR(origin.x, 0.0f, 1e-5f);
        EXPECT_NEAR(origin.y, 0.0f, 1e-5f);
    }
}

TEST_F(Toolkit2DTest, SetWindowMapsItsCornersToTheViewCorners)
{
    // Position and size, not two corners: the opposite corner is (110, 70) and the middle (60,
    // 45), which must land on the view's axis.
    ASSERT_EQ(Toolkit2DSetWindow(10.0f, 20.0f, 100.0f, 50.0f), 1);
    ExpectNear(ToCamera(10.0f, 20.0f), 0.5f, -0.375f);
    ExpectNear(ToCamera(110.0f, 70.0f), -0.5f, 0.375f);
    ExpectNear(ToCamera(60.0f, 45.0f), 0.0f, 0.0f);
    float x, y, w, h;
    Toolkit2DGetWindow(&x, &y, &w, &h);
    EXPECT_EQ(w, 100.0f);
    Vector2 px, py, origin;
    Toolkit2DGetPixelStep(&px, &py, &origin);
    EXPECT_NEAR(px.x, 100.0f / 640.0f, 1e-5f);
    EXPECT_NEAR(py.y, 50.0f / 480.0f, 1e-5f);
    EXPECT_NEAR(origin.x, 10.0f, 1e-4f);
    EXPECT_NEAR(origin.y, 20.0f, 1e-4f);
}

TEST_F(Toolkit2DTest, FlatnessFollowsTheTransformationAndRefusesZero)
{
    ASSERT_EQ(Toolkit2DSetFlatness(2.0f), 1);
    // The window is 4/3 wide over 640 pixels, so a pixel is 1/480 of a unit. A flatness of 2
    // pixels is squared after conversion.
    const float pixel = (640.0f / 480.0f) / 640.0f;
    EXPECT_NEAR(Toolkit2DGetSquaredFlatness(), (2.0f * pixel) * (2.0f * pixel), 1e-9f);
    // Drawing four times larger means a curve must be four times finer in its own units: 2 pixels
    // become 0.5.
    Transform2DScale(4.0f, 4.0f);
    EXPECT_NEAR(Toolkit2DGetSquaredFlatness(), (0.5f * pixel) * (0.5f * pixel), 1e-10f);
    // Zero and negative values return 0 and leave the former setting, 2, in force. Depth refuses
    // zero in the same way.
    EXPECT_EQ(Toolkit2DSetFlatness(0.0f), 0);
    EXPECT_EQ(Toolkit2DSetFlatness(-1.0f), 0);
    EXPECT_EQ(Toolkit2DGetFlatness(), 2.0f);
    EXPECT_EQ(Toolkit2DSetDepth(0.0f), 0);
    EXPECT_EQ(Toolkit2DGetDepth(), 1.0f);
}

TEST_F(Toolkit2DTest, FortyPushesThenFortyPopsLeaveTheBase)
{
    for (int i = 0; i < 40; ++i) {
        ASSERT_EQ(Transform2DPush(), 1) << i;
        Transform2DTranslate(1.0f, 0.0f);
    }
    EXPECT_EQ(Transform2DGetDepth(), 40);
    EXPECT_FLOAT_EQ(Transform2DGetCurrent()->pos.x, 40.0f);
    for (int i = 0; i < 40; ++i) {
        ASSERT_EQ(Transform2DPop(), 1);
        // Each pop brings back the matrix saved by its push, so after pop i there are 39 - i
        // translations left.
        EXPECT_FLOAT_EQ(Transform2DGetCurrent()->pos.x, 39.0f - i);
    }
    // The base cannot be popped: the call returns 0 and depth and matrix stay as they are.
    EXPECT_EQ(Transform2DPop(), 0);
    EXPECT_EQ(Transform2DGetDepth(), 0);
    EXPECT_FLOAT_EQ(Transform2DGetCurrent()->pos.x, 0.0f);
}

TEST_F(Toolkit2DTest, TransformsActBeforeTheCurrentOne)
{
    Transform2DTranslate(10.0f, 0.0f);
    Transform2DScale(2.0f, 3.0f);
    Transform2DRotate(90.0f);
    // (1, 0) turns to (0, 1), scales to (0, 3), moves to (10, 3).
    const Vector3 in{1.0f, 0.0f, 0.0f};
    Vector3 out;
    Vector3TransformPoint(&out, &in, Transform2DGetCurrent());
    EXPECT_NEAR(out.x, 10.0f, 1e-5f);
    EXPECT_NEAR(out.y, 3.0f, 1e-5f);
    EXPECT_EQ(Transform2DIsMirrored(), 0);
    const Vector2 point{10.0f, 3.0f};
    Vector2 local;
    // Undoes the whole chain: (10, 3) moves back to (0, 3), scales to (0, 1) and turns back to (1,
    // 0).
    Transform2DInversePoint(&local, &point);
    EXPECT_NEAR(local.x, 1.0f, 1e-5f);
    EXPECT_NEAR(local.y, 0.0f, 1e-5f);
    // A negative factor on one axis reverses the orientation; the rotation and the positive scales
    // before it did not.
    Transform2DScale(-1.0f, 1.0f);
    EXPECT_EQ(Transform2DIsMirrored(), 1);
}

TEST_F(Toolkit2DTest, BoxVisibilityAndViewPath)
{
    EXPECT_EQ(Toolkit2DIsBoxVisible(0.2f, 0.2f, 0.1f, 0.1f), 1);
    // This box runs from x = -1 to 1 and crosses the left side, so it counts as visible. The next
    // ends at -0.5, left of the window, and the last starts at y = 1.5, above its top at 1.
    EXPECT_EQ(Toolkit2DIsBoxVisible(-1.0f, 0.5f, 2.0f, 0.1f), 1);
    EXPECT_EQ(Toolkit2DIsBoxVisible(-1.0f, 0.2f, 0.5f, 0.1f), 0);
    EXPECT_EQ(Toolkit2DIsBoxVisible(0.2f, 1.5f, 0.1f, 0.1f), 0);
    Path2D* view = Path2DCreate();
    ASSERT_NE(Toolkit2DGetViewPath(view), nullptr);
    Path2DBox box;
    Path2DGetBounds(view, &box);
    EXPECT_NEAR(box.x, 0.0f, 1e-5f);
    EXPECT_NEAR(box.width, 640.0f / 480.0f, 1e-5f);
    EXPECT_NEAR(box.height, 1.0f, 1e-5f);
    Path2DDestroy(view);
}

// Two cameras used in turn (the menus' and the HUD's) each end their update through their own
// previous function, never through the hook again.
TEST_F(Toolkit2DTest, AlternatingCamerasEndTheirUpdatesOnce)
{
    // Static, because a lambda must capture nothing to become the plain function pointer that
    // endUpdate holds. The reset below covers a repeated run in the same process.
    static int ended[2];
    ended[0] = ended[1] = 0;
    Camera* cameras[2] = {MakeCamera(320, 200, 0.5f, 0.3f), MakeCamera(800, 600, 0.5f, 0.375f)};
    cameras[0]->endUpdate = [](Camera* camera) {
        ++ended[0];
        return camera;
    };
    cameras[1]->endUpdate = [](Camera* camera) {
        ++ended[1];
        return camera;
    };
    // Switching before every update makes the toolkit change cameras 100 times. If a camera's own
    // function were lost or called twice, the counts would miss 50.
    for (int round = 0; round < 50; ++round) {
        for (int i = 0; i < 2; ++i) {
            ASSERT_EQ(Toolkit2DSetCamera(cameras[i]), 1);
            ASSERT_EQ(CameraEndUpdate(cameras[i]), cameras[i]);
        }
    }
    EXPECT_EQ(ended[0], 50);
    EXPECT_EQ(ended[1], 50);
    EXPECT_EQ(Toolkit2DGetCamera(), cameras[1]);
    EXPECT_EQ(Toolkit2DSetCamera(nullptr), 1);
    EXPECT_EQ(Toolkit2DGetCamera(), nullptr);
}

TEST_F(Toolkit2DTest, CameraWithoutFrameBufferIsRefused)
{
    Camera* blind = MakeCamera(16, 16, 0.5f, 0.5f);
    // Destroys the raster and clears the pointer, so the camera shows plainly that it has no frame
    // buffer.
    RasterDestroy(blind->frameBuffer);
    blind->frameBuffer = nullptr;
    EXPECT_EQ(Toolkit2DSetCamera(blind), 0);
    // The refusal keeps the camera that was set before.
    EXPECT_EQ(Toolkit2DGetCamera(), m_camera);
    // The fixture has the toolkit open, so it is closed first to try opening it with this camera.
    // The failed open must leave it closed.
    Toolkit2DClose();
    EXPECT_EQ(Toolkit2DOpen(blind), 0);
    EXPECT_EQ(Toolkit2DIsOpen(), 0);
}

}  // namespace ox::test
