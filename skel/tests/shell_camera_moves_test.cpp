/*
 * Checks that moving, turning, tilting and rolling a camera work along and about the camera's own
 * axes and not the world's. The fixture starts each test from a camera that is neither at the
 * origin nor aligned with the world, so a mix-up of the two sets of axes gives different numbers.
 * The checks read the modelling matrix of the camera's frame.
 */
#include "engine/core/camera.h"
#include "engine/core/frame.h"
#include "skel/shell_camera.h"
#include "skel/shell_camera_moves.h"
#include "skel/tests/null_engine_fixture.h"

namespace {

class CameraMoves : public shell_testing::NullEngineTest {
protected:
    void SetUp() override
    {
        NullEngineTest::SetUp();
        m_camera = ShellCreateCamera(64, 48, false);
        ASSERT_NE(m_camera, nullptr);
        // At (10, 0, 0), looking along +x: turned by 90 degrees about y.
        const ox::Vector3 yAxis{0.0f, 1.0f, 0.0f};
        const ox::Vector3 position{10.0f, 0.0f, 0.0f};
        // Replace discards whatever the frame held. The translation is then applied after the
        // rotation, so the position stays (10, 0, 0); applied before it, the offset would be
        // turned as well and end at (0, 0, -10).
        ox::FrameRotate(Frame(), &yAxis, 90.0f, ox::kCombineReplace);
        ox::FrameTranslate(Frame(), &position, ox::kCombinePostConcat);
    }

    void TearDown() override
    {
        // The camera has to go while the engine is still open, and the base TearDown closes it.
        ShellDestroyCamera(m_camera);
        NullEngineTest::TearDown();
    }

    ox::Frame* Frame() const { return ox::CameraGetFrame(m_camera); }
    const ox::Matrix& Matrix() const { return Frame()->modelling; }

    // Sines and cosines of 90 degrees are not exact in float, hence the tolerance.
    static void ExpectVector(const ox::Vector3& actual, float x, float y, float z, const char* what)
    {
        EXPECT_NEAR(actual.x, x, 1e-5f) << what;
        EXPECT_NEAR(actual.y, y, 1e-5f) << what;
        EXPECT_NEAR(actual.z, z, 1e-5f) << what;
    }

    ox::Camera* m_camera = nullptr;
};

TEST_F(CameraMoves, AMoveFollowsTheCamerasOwnAxes)
{
    ShellCameraMove(m_camera, ox::Vector3{2.0f, 3.0f, 4.0f});
    ExpectVector(Matrix().pos, 10 + 4, 3, -2, "right is -z, up is y, at is x");
    ExpectVector(Matrix().at, 1, 0, 0, "at unchanged");
}

TEST_F(CameraMoves, TurnsTiltsAndRollsAboutItsAxesThroughItsPositionOrAPoint)
{
    ShellCameraTurn(m_camera, 90.0f, nullptr);
    ExpectVector(Matrix().at, 0, 0, -1, "turned about up");
    ExpectVector(Matrix().pos, 10, 0, 0, "about its own position");

    ShellCameraTilt(m_camera, 90.0f, nullptr);
    ExpectVector(Matrix().up, 0, 0, -1, "tilted about right");
    ExpectVector(Matrix().pos, 10, 0, 0, "still there");

    const ox::Vector3 origin{0.0f, 0.0f, 0.0f};
    const ox::Vector3 at = Matrix().at;
    // The tilt left the at axis at (0, -1, 0), so the roll is about the world's y axis. Half a
    // turn takes the position from x = 10 to x = -10 and up from -z to +z.
    ShellCameraRoll(m_camera, 180.0f, &origin);
    ExpectVector(Matrix().at, at.x, at.y, at.z, "a roll keeps the at axis");
    ExpectVector(Matrix().up, 0, 0, 1, "rolled half a turn");
    ExpectVector(Matrix().pos, -10, 0, 0, "about a line through the origin");
    // A null camera must be accepted; reaching the end without a crash is the check.
    ShellCameraMove(nullptr, ox::Vector3{1.0f, 1.0f, 1.0f});
    ShellCameraTurn(nullptr, 10.0f, nullptr);
}

}  // namespace
