/*
 * Cameras are placed on a known frame and their derived data, such as depth factors, view matrix
 * and frustum, is compared with positions worked out by hand from the frame's axes. Setters only
 * mark the frame as dirty, so the tests run a sync pass, directly or through CameraBeginUpdate,
 * before they look at the view matrix or the frustum. The update tests replace entries of the
 * engine's driver table with recorders that share one global record and answer as told. The last
 * part clones a camera that carries plug-in data.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/camera.h"
#include "engine/core/engine_instance.h"
#include "engine/core/error.h"
#include "engine/core/raster.h"
#include "engine/core/vector.h"
#include "engine/core/vector_math.h"
#include "frame_camera_fixture.h"
#include "vector_expect.h"

namespace ox::test {

namespace {

Vector3 Along(const Vector3& origin, const Vector3& direction, float distance)
{
    return Vector3Sum(origin, Vector3Scaled(direction, distance));
}

// What the driver's box test does with the sign bytes: each plane is tested with the corner
// nearest to the inside, so a box is rejected only when it lies wholly outside one plane.
bool BoxMayBeVisible(const Camera* camera, const BoundingBox& box)
{
    // The normals point out of the frustum, so the corner nearest the inside has the smallest
    // coordinate where the normal is positive and the largest where it is negative. A corner
    // exactly on the plane still counts as visible.
    for (const FrustumPlane& plane : camera->frustumPlanes) {
        const Vector3 corner{plane.positiveX ? box.inf.x : box.sup.x, plane.positiveY ? box.inf.y : box.sup.y,
                             plane.positiveZ ? box.inf.z : box.sup.z};
        if (Vector3Dot(plane.normal, corner) > plane.distance) {
            return false;
        }
    }
    return true;
}

// The frame's right, up and at rows after the quarter turn and the position.
const Vector3 kRight{0.0f, 0.0f, -1.0f};
const Vector3 kUp{0.0f, 1.0f, 0.0f};
const Vector3 kAt{1.0f, 0.0f, 0.0f};
// This and the axes have to match the rotation and position that PlacedCamera applies, since
// expected points are built from them.
const Vector3 kEye{1.0f, 2.0f, 3.0f};

class CameraTest : public FrameCameraTest {
protected:
    // A camera on a frame turned a quarter round the up axis and moved to (1, 2, 3).
    Camera* PlacedCamera(std::int32_t projection)
    {
        // The fixture holds a single frame, so a placed camera has to go through Discard before
        // the next one is made.
        m_frame = FrameCreate();
        const Vector3 up{0.0f, 1.0f, 0.0f};
        // Replace drops the old matrix and the translation is applied after the turn, so the
        // position is not rotated and the eye ends up exactly at (1, 2, 3).
        FrameRotate(m_frame, &up, 90.0f, kCombineReplace);
        const Vector3 position{1.0f, 2.0f, 3.0f};
        FrameTranslate(m_frame, &position, kCombinePostConcat);
        Camera* camera = CameraCreate();
        FramedObjectSetFrame(&camera->object, m_frame);
        CameraSetProjection(camera, projection);
        const Vector2 window{0.5f, 0.25f};
        CameraSetViewWindow(camera, &window);
        CameraSetNearClipPlane(camera, 1.0f);
        CameraSetFarClipPlane(camera, 5.0f);
        // Attaching and setting leave the frame dirty. Syncing here gives the tests a valid
        // frustum and an empty dirty list to start from.
        FrameSyncDirtyList();
        return camera;
    }

    // The camera goes first, while the frame it is attached to still exists.
    void Discard(Camera* camera)
    {
        CameraDestroy(camera);
        FrameDestroy(m_frame);
    }

    Frame* m_frame = nullptr;
};

TEST_F(CameraTest, NewCameraHasTheDefaults)
{
    Camera* camera = CameraCreate();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->object.header.type, kObjectTypeCamera);
    EXPECT_EQ(camera->projection, kCameraPerspective);
    EXPECT_EQ(camera->nearPlane, 0.05f);
    EXPECT_EQ(camera->farPlane, 10.0f);
    EXPECT_EQ(camera->fogPlane, 5.0f);
    EXPECT_EQ(camera->viewWindow.x, 1.0f);
    EXPECT_EQ(camera->viewWindow.y, 1.0f);
    EXPECT_EQ(camera->reciprocalViewWindow.x, 1.0f);
    EXPECT_EQ(camera->viewOffset.x, 0.0f);
    EXPECT_EQ(CameraGetFrame(camera), nullptr);
    EXPECT_EQ(camera->frameBuffer, nullptr);
    EXPECT_EQ(camera->viewMatrix.flags, 0u);
    EXPECT_EQ(camera->beginUpdate, &CameraBeginUpdateDefault);
    EXPECT_EQ(camera->endUpdate, &CameraEndUpdateDefault);
    EXPECT_EQ(CameraDestroy(camera), 1);
    EXPECT_EQ(LiveCameras(), 0);
}

TEST_F(CameraTest, DepthScaleMapsNearAndFarJustInsideTheDepthRange)
{
    Camera* camera = CameraCreate();
    CameraSetNearClipPlane(camera, 1.0f);
    CameraSetFarClipPlane(camera, 3.0f);
    // Perspective depth is scale / z + shift. Taking 1 to 0.0001 and 3 to 0.9999 needs scale * (1
    // - 1/3) = -0.9998, so the scale is -1.4997 and the shift 1.4998.
    EXPECT_NEAR(camera->depthScale, -1.4997f, 1e-4f);
    EXPECT_NEAR(camera->depthScale / 1.0f + camera->depthShift, 0.0001f, 1e-6f);
    EXPECT_NEAR(camera->depthScale / 3.0f + camera->depthShift, 0.9999f, 1e-6f);
    // Changing the projection alone has to recompute both factors, because parallel depth is
    // linear in z: the scale becomes 0.9998 / 2 = 0.4999 and the shift -0.4998.
    CameraSetProjection(camera, kCameraParallel);
    EXPECT_NEAR(camera->depthScale * 1.0f + camera->depthShift, 0.0001f, 1e-6f);
    EXPECT_NEAR(camera->depthScale * 3.0f + camera->depthShift, 0.9999f, 1e-6f);
    CameraDestroy(camera);
}

TEST_F(CameraTest, UnknownProjectionIsRefusedAndChangesNothing)
{
    Camera* camera = CameraCreate();
    // Kept for comparison, since a refused projection must not disturb the depth factors either.
    const float scale = camera->depthScale;
    EXPECT_EQ(CameraSetProjection(camera, 3), nullptr);
    EXPECT_EQ(TakeError().code, kErrorInvalidValue);
    EXPECT_EQ(camera->projection, kCameraPerspective);
    EXPECT_EQ(camera->depthScale, scale);
    CameraDestroy(camera);
}

TEST_F(CameraTest, SettersMarkTheFrameAndTheSyncPassRefreshesTheCamera)
{
    Camera* camera = PlacedCamera(kCameraPerspective);
    // Without an empty list at this point, the checks below could not tell which setter marked the
    // frame.
    ASSERT_TRUE(DirtyRoots().empty());
    const Vector2 window{2.0f, 4.0f};
    CameraSetViewWindow(camera, &window);
    EXPECT_EQ(camera->reciprocalViewWindow.x, 0.5f);
    EXPECT_EQ(camera->reciprocalViewWindow.y, 0.25f);
    EXPECT_EQ(DirtyRoots(), std::vector<Frame*>{m_frame});
    // The reciprocals were up to date at once, but the corners follow only in the sync pass.
    FrameSyncDirtyList();
    // Corner 4 is the far one towards +right and +up. At distance 5 a window of (2, 4) puts it 10
    // to the right and 20 up.
    ExpectNear(camera->frustumCorners[4], Along(Along(Along(kEye, kAt, 5.0f), kRight, 2.0f * 5.0f), kUp, 4.0f * 5.0f));
    const Vector2 offset{0.1f, 0.2f};
    CameraSetViewOffset(camera, &offset);
    EXPECT_EQ(DirtyRoots(), std::vector<Frame*>{m_frame});
    // Emptying the list between setters makes each one prove that it marks the frame by itself.
    FrameSyncDirtyList();
    CameraSetFarClipPlane(camera, 9.0f);
    EXPECT_EQ(DirtyRoots(), std::vector<Frame*>{m_frame});
    Discard(camera);
}

TEST_F(CameraTest, PerspectiveViewMatrixMapsTheWindowToTheUnitSquare)
{
    Camera* camera = PlacedCamera(kCameraPerspective);
    // Right and up are offsets at distance 1. The unit square starts at the +right, +up edge of
    // the window and ends at the opposite one, so (0.5, 0.25) maps to (0, 0).
    const struct {
        float right;
        float up;
        float x;
        float y;
    } cases[] = {{0.0f, 0.0f, 0.5f, 0.5f}, {0.5f, 0.25f, 0.0f, 0.0f}, {-0.5f, -0.25f, 1.0f, 1.0f}};
    for (const auto& c : cases) {
        for (const float distance : {1.0f, 3.0f}) {
            // Scaling the offsets by the distance keeps the point on one ray from the eye, so both
            // distances must give the same window position.
            const Vector3 point =
                Along(Along(Along(kEye, kAt, distance), kRight, c.right * distance), kUp, c.up * distance);
            Vector3 out;
            Vector3TransformPoint(&out, &point, &camera->viewMatrix);
            EXPECT_NEAR(out.z, distance, kTablePrecision);
            // The matrix leaves x and y multiplied by depth: the centre at distance 3 comes out as
            // (1.5, 1.5, 3), and the division gives 0.5.
            EXPECT_NEAR(out.x / out.z, c.x, kTablePrecision);
            EXPECT_NEAR(out.y / out.z, c.y, kTablePrecision);
        }
    }
    Discard(camera);
}

TEST_F(CameraTest, ParallelViewMatrixMapsTheWindowToTheUnitSquare)
{
    Camera* camera = PlacedCamera(kCameraParallel);
    // A parallel view does not widen with distance, so the window offset is used unscaled and the
    // result needs no division by z.
    const Vector3 corner = Along(Along(Along(kEye, kAt, 2.0f), kRight, -0.5f), kUp, -0.25f);
    Vector3 out;
    Vector3TransformPoint(&out, &corner, &camera->viewMatrix);
    ExpectNear(out, Vector3{1.0f, 1.0f, 2.0f});
    const Vector3 centre = Along(kEye, kAt, 4.0f);
    Vector3TransformPoint(&out, &centre, &camera->viewMatrix);
    ExpectNear(out, Vector3{0.5f, 0.5f, 4.0f});
    Discard(camera);
}

TEST_F(CameraTest, FrustumCornersPlanesAndBoxAgree)
{
    for (const std::int32_t projection : {kCameraPerspective, kCameraParallel}) {
        SCOPED_TRACE(projection);
        Camera* camera = PlacedCamera(projection);
        const bool perspective = projection == kCameraPerspective;
        // Corners 0 to 3 lie on the near plane and 4 to 7 on the far plane. Both groups run +right
        // +up, -right +up, -right -up, +right -up.
        for (int k = 0; k < kFrustumCornerCount; ++k) {
            const float z = k < 4 ? 1.0f : 5.0f;
            // In perspective the half width grows from 0.5 at the near plane to 2.5 at the far
            // plane; in parallel it stays 0.5.
            const float scale = perspective ? z : 1.0f;
            const float signRight = (k % 4 == 0 || k % 4 == 3) ? 1.0f : -1.0f;
            const float signUp = (k % 4 < 2) ? 1.0f : -1.0f;
            const Vector3 expected =
                Along(Along(Along(kEye, kAt, z), kRight, signRight * 0.5f * scale), kUp, signUp * 0.25f * scale);
            ExpectNear(camera->frustumCorners[k], expected);
            for (const FrustumPlane& plane : camera->frustumPlanes) {
                // A corner lies on the planes that meet there, so its distance is about zero and
                // rounding may push it slightly outside.
                EXPECT_LE(Vector3Dot(plane.normal, camera->frustumCorners[k]) - plane.distance, 1e-3f);
            }
            EXPECT_TRUE(BoundingBoxContainsPoint(&camera->frustumBox, &camera->frustumCorners[k]));
        }
        // Each plane's normal points away from the middle of the frustum and is of unit length.
        const Vector3 middle = Along(kEye, kAt, 3.0f);
        for (const FrustumPlane& plane : camera->frustumPlanes) {
            EXPECT_LT(Vector3Dot(plane.normal, middle) - plane.distance, -0.05f);
            EXPECT_NEAR(Vector3Dot(plane.normal, plane.normal), 1.0f, 1e-2f);
            // signbit also tells negative zero from positive zero, which a comparison with zero
            // would not, and the byte has to follow the sign bit.
            EXPECT_EQ(plane.positiveX, std::signbit(plane.normal.x) ? 0 : 1);
            EXPECT_EQ(plane.positiveY, std::signbit(plane.normal.y) ? 0 : 1);
            EXPECT_EQ(plane.positiveZ, std::signbit(plane.normal.z) ? 0 : 1);
        }
        // Plane 0 is the far plane and plane 1 the near plane, with opposite normals along the
        // view direction.
        ExpectNear(camera->frustumPlanes[0].normal, kAt);
        ExpectNear(camera->frustumPlanes[1].normal, Vector3Scaled(kAt, -1.0f));
        // The view runs along +x from an eye at x = 1, so the near and far distances alone fix the
        // box's extent in x.
        EXPECT_NEAR(camera->frustumBox.sup.x, 1.0f + 5.0f, kTablePrecision);
        EXPECT_NEAR(camera->frustumBox.inf.x, 1.0f + 1.0f, kTablePrecision);
        Discard(camera);
    }
}

TEST_F(CameraTest, ViewOffsetShiftsTheFrustum)
{
    Camera* camera = PlacedCamera(kCameraPerspective);
    const Vector2 offset{0.5f, 0.0f};
    CameraSetViewOffset(camera, &offset);
    FrameSyncDirtyList();
    // The eye moves half a unit towards -right; the near window stays where it was.
    const Vector3 eye = Along(kEye, kRight, -0.5f);
    // The slope towards +right is window plus offset, 1 per unit of distance. From the shifted eye
    // that gives -0.5 + 1 = 0.5 at the near plane, as before, but -0.5 + 5 = 4.5 at the far plane.
    ExpectNear(camera->frustumCorners[0], Along(Along(Along(kEye, kAt, 1.0f), kRight, 0.5f), kUp, 0.25f));
    ExpectNear(camera->frustumCorners[4],
               Along(Along(Along(eye, kAt, 5.0f), kRight, 5.0f * 0.5f + 5.0f * 0.5f), kUp, 5.0f * 0.25f));
    Discard(camera);
}

TEST_F(CameraTest, SphereTests)
{
    Camera* camera = PlacedCamera(kCameraPerspective);
    // A sphere is outside once its centre is further beyond some plane than its radius. The eye is
    // 1 in front of the near plane, so radius 0.01 misses and 1.5 reaches in.
    const struct {
        const char* name;
        Sphere sphere;
        FrustumTestResult expected;
    } cases[] = {
        // The eye lies a whole near distance behind the near plane.
        {"small sphere at the eye", {kEye, 0.01f}, kFrustumOutside},
        {"sphere at the eye reaching the near plane", {kEye, 1.5f}, kFrustumBoundary},
        {"far beyond the far plane", {Along(kEye, kAt, 50.0f), 1.0f}, kFrustumOutside},
        {"small sphere in the middle", {Along(kEye, kAt, 3.0f), 0.1f}, kFrustumInside},
        {"crossing the far plane", {Along(kEye, kAt, 5.0f), 0.1f}, kFrustumBoundary},
        {"beside the frustum", {Along(Along(kEye, kAt, 3.0f), kRight, 10.0f), 1.0f}, kFrustumOutside},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CameraFrustumTestSphere(camera, &c.sphere), c.expected);
    }
    Discard(camera);
}

TEST_F(CameraTest, SignBytesLetBoxTestsPickTheRightCorner)
{
    Camera* camera = PlacedCamera(kCameraPerspective);
    // Boxes are given with the larger corner, sup, first. The straddling box shows why the sign
    // bytes matter: its z = 0 side is 3 to the right and outside, but the right plane's normal is
    // negative in z, so sup.z = 3 is tested and the box is kept.
    const struct {
        const char* name;
        BoundingBox box;
        bool visible;
    } cases[] = {
        {"inside", {{3.2f, 2.1f, 3.1f}, {2.8f, 1.9f, 2.9f}}, true},
        {"straddling the +right side", {{3.2f, 2.1f, 3.0f}, {2.8f, 1.9f, 0.0f}}, true},
        {"beyond the far plane", {{20.0f, 3.0f, 4.0f}, {10.0f, 1.0f, 2.0f}}, false},
        {"behind the eye", {{0.5f, 3.0f, 4.0f}, {-1.0f, 1.0f, 2.0f}}, false},
        {"beside, towards -right", {{3.2f, 2.1f, 9.0f}, {2.8f, 1.9f, 7.0f}}, false},
        {"above", {{3.2f, 9.0f, 3.1f}, {2.8f, 7.0f, 2.9f}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BoxMayBeVisible(camera, c.box), c.visible);
    }
    Discard(camera);
}

// Records the driver's camera standard functions.
struct DriverCalls {
    // Slots are appended in call order, so repeated and unexpected calls show up; the other fields
    // hold only the latest call.
    std::vector<int> slots;
    void* out = nullptr;
    void* in = nullptr;
    // The default differs from the arguments the tests expect, so a call that never happened
    // cannot pass for one with argument 0.
    std::int32_t argument = -1;
    // Returned by each recorded function; tests set it to 0 to play a driver that refuses.
    int answer = 1;
};
// Global because the driver table holds plain function pointers, which have no room for a pointer
// to the test.
DriverCalls driverCalls;

// The slot number is a template parameter because the call itself does not carry it; each slot
// gets a function of its own.
template <int Slot> int RecordSlot(void* out, void* in, std::int32_t argument)
{
    driverCalls.slots.push_back(Slot);
    driverCalls.out = out;
    driverCalls.in = in;
    driverCalls.argument = argument;
    return driverCalls.answer;
}

class CameraUpdateTest : public CameraTest {
protected:
    void SetUp() override
    {
        CameraTest::SetUp();
        // The record outlives a single test, so calls and a refusing answer left by the previous
        // one have to be wiped.
        driverCalls = DriverCalls{};
        // Slot 1 begins an update, 10 ends it and 21 clears.
        engineInstance->standardFunctions[1] = &RecordSlot<1>;
        engineInstance->standardFunctions[10] = &RecordSlot<10>;
        engineInstance->standardFunctions[21] = &RecordSlot<21>;
    }
};

TEST_F(CameraUpdateTest, BeginUpdateMakesTheCameraCurrentSyncsFramesAndCallsTheDriver)
{
    Camera* camera = PlacedCamera(kCameraPerspective);
    const Vector3 step{0.0f, 1.0f, 0.0f};
    // PlacedCamera has already synced, so this move leaves the frame dirty and only
    // CameraBeginUpdate can bring the frustum up to date.
    FrameTranslate(m_frame, &step, kCombinePostConcat);
    EXPECT_EQ(CameraBeginUpdate(camera), camera);
    EXPECT_EQ(engineInstance->currentCamera, camera);
    EXPECT_TRUE(DirtyRoots().empty());
    // The corner's height is the eye's 2, plus the step of 1, plus the window's 0.25 at near
    // distance 1.
    EXPECT_NEAR(camera->frustumCorners[0].y, 3.25f, kTablePrecision);
    EXPECT_EQ(driverCalls.slots, std::vector<int>{1});
    EXPECT_EQ(driverCalls.out, nullptr);
    EXPECT_EQ(driverCalls.in, camera);
    EXPECT_EQ(driverCalls.argument, 0);

    driverCalls.answer = 0;
    EXPECT_EQ(CameraBeginUpdate(camera), nullptr);
    Discard(camera);
}

TEST_F(CameraUpdateTest, EndUpdateClearsTheCurrentCameraOnlyWhenTheDriverAccepts)
{
    Camera* camera = CameraCreate();
    // Set by hand instead of through CameraBeginUpdate, so that the record holds nothing but the
    // end calls.
    engineInstance->currentCamera = camera;
    driverCalls.answer = 0;
    EXPECT_EQ(CameraEndUpdate(camera), nullptr);
    // After a refusal the camera stays current, so ending the update can be tried again.
    EXPECT_EQ(engineInstance->currentCamera, camera);
    driverCalls.answer = 1;
    EXPECT_EQ(CameraEndUpdate(camera), camera);
    EXPECT_EQ(engineInstance->currentCamera, nullptr);
    // Both attempts reached the driver, including the one that was refused.
    EXPECT_EQ(driverCalls.slots, (std::vector<int>{10, 10}));
    EXPECT_EQ(driverCalls.in, camera);
    CameraDestroy(camera);
}

TEST_F(CameraUpdateTest, OwnUpdateFunctionsReplaceTheDefaults)
{
    Camera* camera = CameraCreate();
    // The camera's own pointer decides what runs; the driver is reached only through the default
    // function, so the record has to stay empty.
    camera->beginUpdate = [](Camera* c) { return c; };
    EXPECT_EQ(CameraBeginUpdate(camera), camera);
    EXPECT_TRUE(driverCalls.slots.empty());
    CameraDestroy(camera);
}

TEST_F(CameraUpdateTest, ClearHandsCameraColourAndFlagsToTheDriver)
{
    Camera* camera = CameraCreate();
    // Any distinct address will do, since the recorder compares the pointer and does not read a
    // colour through it.
    const ColorRGBA* colour = reinterpret_cast<const ColorRGBA*>(&driverCalls);
    EXPECT_EQ(CameraClear(camera, colour, 3), camera);
    EXPECT_EQ(driverCalls.slots, std::vector<int>{21});
    EXPECT_EQ(driverCalls.out, camera);
    EXPECT_EQ(driverCalls.in, colour);
    EXPECT_EQ(driverCalls.argument, 3);
    driverCalls.answer = 0;
    EXPECT_EQ(CameraClear(camera, colour, 1), nullptr);
    CameraDestroy(camera);
}

TEST_F(CameraUpdateTest, ShowRasterPresentsTheFrameBufferThroughTheDriver)
{
    engineInstance->standardFunctions[20] = &RecordSlot<20>;
    Camera* camera = CameraCreate();
    // Only handed on to the driver.
    Raster* frameBuffer = reinterpret_cast<Raster*>(&driverCalls);
    void* window = reinterpret_cast<void*>(0x5678);
    // Without a frame buffer there is nothing to present, and the call has to fail before it gets
    // to the driver.
    EXPECT_EQ(CameraShowRaster(camera, window, 1), nullptr);
    EXPECT_TRUE(driverCalls.slots.empty());
    camera->frameBuffer = frameBuffer;
    EXPECT_EQ(CameraShowRaster(camera, window, 1), camera);
    EXPECT_EQ(driverCalls.slots, std::vector<int>{20});
    EXPECT_EQ(driverCalls.out, frameBuffer);
    EXPECT_EQ(driverCalls.in, window);
    EXPECT_EQ(driverCalls.argument, 1);
    driverCalls.answer = 0;
    EXPECT_EQ(CameraShowRaster(camera, window, 1), nullptr);
    // Takes the made-up raster pointer away before the camera is destroyed.
    camera->frameBuffer = nullptr;
    CameraDestroy(camera);
}

// A camera plug-in whose area holds a value that copies carry over.
std::int32_t cameraPluginOffset = -1;

class CameraPluginTest : public CameraTest {
protected:
    void RegisterObjectPlugins() override
    {
        // The copy callback adds 1 on purpose: 41 turning into 42 proves that the callback ran,
        // where a plain memory copy would leave 41.
        cameraPluginOffset = CameraRegisterPlugin(
            4, 0x1F2,
            [](void* object, std::int32_t offset, std::int32_t) {
                *reinterpret_cast<std::uint32_t*>(static_cast<char*>(object) + offset) = 0;
                return object;
            },
            nullptr,
            [](void* destination, const void* source, std::int32_t offset, std::int32_t) {
                *reinterpret_cast<std::uint32_t*>(static_cast<char*>(destination) + offset) =
                    *reinterpret_cast<const std::uint32_t*>(static_cast<const char*>(source) + offset) + 1;
                return destination;
            });
        // Plug-in data must start behind the camera's own fields, or writing it would overwrite
        // them.
        ASSERT_GE(cameraPluginOffset, static_cast<std::int32_t>(sizeof(Camera)));
    }
};

TEST_F(CameraPluginTest, CloneSharesFrameSettingsAndRastersAndCopiesPluginData)
{
    Camera* camera = PlacedCamera(kCameraParallel);
    camera->fogPlane = 2.5f;
    Raster frameBuffer{};
    camera->frameBuffer = &frameBuffer;
    // Differs from the default function, so finding it in the clone shows that it was copied and
    // not just set up by creation.
    camera->endUpdate = [](Camera* c) { return c; };
    *reinterpret_cast<std::uint32_t*>(reinterpret_cast<char*>(camera) + cameraPluginOffset) = 41;
    // With the list empty here, the dirty root found after cloning can come only from attaching
    // the clone to the frame.
    FrameSyncDirtyList();

    Camera* clone = CameraClone(camera);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(CameraGetFrame(clone), m_frame);
    EXPECT_EQ(DirtyRoots(), std::vector<Frame*>{m_frame});
    EXPECT_EQ(clone->projection, kCameraParallel);
    EXPECT_EQ(clone->viewWindow.x, 0.5f);
    EXPECT_EQ(clone->reciprocalViewWindow.y, 4.0f);
    EXPECT_EQ(clone->nearPlane, 1.0f);
    EXPECT_EQ(clone->farPlane, 5.0f);
    EXPECT_EQ(clone->fogPlane, 2.5f);
    EXPECT_EQ(clone->depthScale, camera->depthScale);
    EXPECT_EQ(clone->frameBuffer, camera->frameBuffer);
    EXPECT_EQ(clone->endUpdate, camera->endUpdate);
    EXPECT_EQ(*reinterpret_cast<std::uint32_t*>(reinterpret_cast<char*>(clone) + cameraPluginOffset), 42u);
    // The clone has its settings but no valid corners until its frame is synced.
    FrameSyncDirtyList();
    ExpectNear(clone->frustumCorners[6], camera->frustumCorners[6]);

    CameraDestroy(clone);
    std::int32_t objects = 0;
    // Destroying the clone has to detach it from the shared frame and leave the original attached.
    // The counter travels through the data pointer because a callback without captures cannot
    // reach it.
    FrameForAllObjects(
        m_frame,
        [](FramedObject* object, void* data) {
            ++*static_cast<std::int32_t*>(data);
            return object;
        },
        &objects);
    EXPECT_EQ(objects, 1);
    Discard(camera);
    EXPECT_EQ(LiveCameras(), 0);
}

}  // namespace

}  // namespace ox::test
