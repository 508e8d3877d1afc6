#include "base/engine_vectors.h"
#include "platform/crt/random.h"
#include "presentation/tests/camera_test_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace gd::testing {
namespace {

// Lengths and normals go through the engine's table square roots.
constexpr float kNear = 0.01f;
// With the car at kStart facing +z, this puts the camera at (100, 5, 90) and the look point at
// (100, 2, 100).
const Vec3 kFollow(10.0f, 5.0f, 2.0f);  // 10 behind, 5 above, looking at 2 above the car
// The height is 0, so expected camera heights read directly as the follow height, and x and z are
// far enough from 0 to tell an offset from an unset position.
const Vec3 kStart(100.0f, 0.0f, 100.0f);

// Compares each component on its own, so a failure shows which axis is off, and the label tells
// which case or quantity it was.
void ExpectNear(const Vec3& actual, const Vec3& expected, const std::string& what, float tolerance = kNear)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

// A view following a live car at kStart that faces +z.
class CameraChase : public CameraTest {
protected:
    // The target has to be registered before the view is added. A failed ASSERT here keeps the
    // test body from running, so the tests use m_view without checking it again.
    void SetUp() override
    {
        CameraTest::SetUp();
        Target(m_car, kStart).vCameraFollow = kFollow;
        m_cameras.AddVehicleView(&m_car);
        m_view = m_cameras.GetCurrentView();
        ASSERT_NE(m_view, nullptr);
        ASSERT_NE(m_view->pCamera, nullptr);
    }

    // Returns a reference into the world's table, so a change made through it is what the next
    // Update works from.
    SCameraTarget& Car() { return m_world.targets[&m_car]; }

    // The player's road warrior.
    void Drive()
    {
        // Both settings are needed: with either one missing the mouse does not turn a live
        // target's view, as the mouse test's last two cases show.
        m_world.pLocalVehicle = &m_car;
        Car().bRoadWarrior = true;
    }

    // Reads the engine frame and not the view's own vPosition. The two can differ: a placed view
    // has a position but leaves the frame alone.
    Vec3 FramePosition() const { return FromEngine(FrameOf(*m_view)->modelling.pos); }
    Vec3 FrameAt() const { return FromEngine(FrameOf(*m_view)->modelling.at); }

    CEntity m_car;
    // Belongs to the manager's list, so it has to be fetched again after each Clear.
    CCameraEntity* m_view = nullptr;
};

TEST_F(CameraChase, TheFirstUpdatePlacesTheCameraBehindTheHeadingWithoutMouseOrCorrection)
{
    // Each expected place is 10 back along the heading and 5 up. Facing +x, for example, x is 100
    // - 10 = 90 and z stays 100.
    const struct {
        Vec3 forward;
        Vec3 expected;
    } cases[] = {
        {Vec3(0.0f, 0.0f, 1.0f), Vec3(100.0f, 5.0f, 90.0f)},
        {Vec3(1.0f, 0.0f, 0.0f), Vec3(90.0f, 5.0f, 100.0f)},
        {Vec3(0.0f, 0.0f, -1.0f), Vec3(100.0f, 5.0f, 110.0f)},
    };
    for (const auto& c : cases) {
        // A new view is needed per case, because bFirstUpdate is false after one update.
        m_cameras.Clear();
        m_cameras.AddVehicleView(&m_car);
        m_view = m_cameras.GetCurrentView();
        Drive();
        // Mouse motion, ground at 50 and an obstacle hit are all set up to disturb the result. If
        // the first update corrected for the ground, the camera would be lifted far above 5.
        Car().vMouseMotion = Vec2(5.0f, 5.0f);
        Car().vForward = c.forward;
        m_world.bHasGround = true;
        m_world.fGround = 50.0f;
        m_world.bObstacleHits = true;
        m_view->Update(0.1f);
        ExpectNear(m_view->vPosition, c.expected, "position");
        ExpectNear(FramePosition(), c.expected, "frame");
        EXPECT_EQ(m_view->fYawOffset, 0.0f);
        EXPECT_EQ(m_view->fPitch, 0.0f);
        EXPECT_FALSE(m_view->bFirstUpdate);
        EXPECT_TRUE(m_world.obstacleRays.empty()) << "no obstacle ray on the first update";

        // It looks at 2 above the car; the right axis stays level and up is at x right.
        const Vec3 look = (kStart + Vec3(0.0f, 2.0f, 0.0f) - c.expected).Normalised();
        // For the +z heading the look vector is (0, -3, 10) before normalising, about (0, -0.287,
        // 0.958) after.
        ExpectNear(FrameAt(), look, "at");
        // The expected right axis is the level part of the look vector turned by a quarter,
        // without rescaling, so here it is about 0.958 long and not 1.
        ExpectNear(FromEngine(FrameOf(*m_view)->modelling.right), Vec3(look.z, 0.0f, -look.x), "right");
        Vec3 up;
        // Up is look cross right. For the +z heading that gives about (0, 0.918, 0.275), leaning
        // forward because the camera looks down.
        look.Cross(Vec3(look.z, 0.0f, -look.x), up);
        ExpectNear(m_view->vUp, up, "up");
        EXPECT_GT(m_view->vUp.y, 0.0f);
    }
}

TEST_F(CameraChase, TheMouseTurnsOnlyThePlayersRoadWarriorViewAndThePitchKeepsToItsLimits)
{
    // The mouse turns the view 15 degrees per unit and second. In the first case 2 x 0.1 x 15
    // gives a yaw of -3, the sign being reversed, and 1 x 0.1 x 15 gives a pitch of 1.5.
    const struct {
        const char* name;
        bool player;
        bool roadWarrior;
        float dt;
        Vec2 mouse;
        // Pitch put into the view between its two updates, which shows whether the second one
        // resets it to 0 or leaves it.
        float pitchBefore;
        float yaw;
        float pitch;
    } cases[] = {
        {"a turn", true, true, 0.1f, Vec2(2.0f, 1.0f), 0.0f, -3.0f, 1.5f},
        {"a frame of 3 s moves as one of 1 s", true, true, 3.0f, Vec2(1.0f, 0.0f), 0.0f, -15.0f, 0.0f},
        {"a pitch driven to 70 is held at 65", true, true, 1.0f, Vec2(0.0f, 70.0f / 15.0f), 0.0f, 0.0f, 65.0f},
        {"a pitch driven to -75 is held at -70", true, true, 1.0f, Vec2(0.0f, -5.0f), 0.0f, 0.0f, -70.0f},
        {"another vehicle's view has no pitch or yaw", false, true, 0.1f, Vec2(2.0f, 1.0f), 30.0f, 0.0f, 0.0f},
        {"the player's other vehicle keeps its pitch", true, false, 0.1f, Vec2(2.0f, 1.0f), 30.0f, 0.0f, 30.0f},
    };
    for (const auto& c : cases) {
        m_cameras.Clear();
        m_cameras.AddVehicleView(&m_car);
        m_view = m_cameras.GetCurrentView();
        m_world.pLocalVehicle = c.player ? &m_car : nullptr;
        Car().bRoadWarrior = c.roadWarrior;
        Car().vMouseMotion = Vec2();
        // The first update ignores the mouse and leaves the pitch at 0, so it is spent here, and
        // the starting pitch is set after it.
        m_view->Update(0.1f);
        m_view->fPitch = c.pitchBefore;
        Car().vMouseMotion = c.mouse;
        // Times over 1 s count as 1 s, which is why 3 s with a mouse motion of 1 gives -15 and not
        // -45.
        m_view->Update(c.dt);
        EXPECT_NEAR(m_view->fYawOffset, c.yaw, 1e-4f) << c.name;
        EXPECT_NEAR(m_view->fPitch, c.pitch, 1e-4f) << c.name;
    }
}

TEST_F(CameraChase, WhileTheTargetSpinsTheViewKeepsItsYawLooksHalfwayAndMakesNoCorrection)
{
    // Gives the view a heading of +z and a last target place, both of which the spinning update
    // needs.
    m_view->Update(0.1f);
    // Ground at 10 would raise the camera to 11 if the correction ran, so a height of 5 proves
    // that it is skipped.
    m_world.bHasGround = true;
    m_world.fGround = 10.0f;
    Car().vPosition = kStart + Vec3(0.0f, 0.0f, 20.0f);
    Car().vForward = Vec3(1.0f, 0.0f, 0.0f);
    // The square of 5.01 is 25.1, just over the limit of 25 above which the target counts as
    // spinning.
    Car().vAngularVelocity = Vec3(0.0f, 5.01f, 0.0f);
    m_view->Update(0.1f);
    EXPECT_TRUE(m_view->bTurning);
    // The car jumped 20 along z, so the view follows the point at z 110. Ten behind the old
    // heading then puts the camera at z 100.
    ExpectNear(m_view->vTargetPoint, kStart + Vec3(0.0f, 0.0f, 10.0f), "halfway between its last two places");
    // The spin shakes it by up to (5.01 - 3) x 0.01 / 2 each way.
    ExpectNear(m_view->vPosition, Vec3(100.0f, 5.0f, 100.0f), "behind the old heading, not lifted", 0.011f);
    EXPECT_TRUE(m_world.obstacleRays.empty());

    // Out of the spin the yaw offset takes up the turn, so the view does not jump.
    m_world.bHasGround = false;
    // The car now faces +x at z 120. Without an offset the camera would go to (90, 5, 120); the
    // offset of -90 keeps it behind the old +z heading, at z 110.
    Car().vAngularVelocity = Vec3();
    m_view->Update(0.1f);
    EXPECT_FALSE(m_view->bTurning);
    EXPECT_NEAR(m_view->fYawOffset, -90.0f, 0.05f);
    // The headings come from the engine's table normalisation: within a tenth of a degree.
    ExpectNear(m_view->vPosition, Vec3(100.0f, 5.0f, 110.0f), "the same yaw as while it spun", 0.03f);

    // A squared spin of exactly 25 is no spin: the view follows the new heading.
    m_cameras.Clear();
    // The new view carries over neither the kept yaw nor the offset of -90 from the spin above.
    m_cameras.AddVehicleView(&m_car);
    m_view = m_cameras.GetCurrentView();
    Car().vPosition = kStart;
    Car().vForward = Vec3(0.0f, 0.0f, 1.0f);
    m_view->Update(0.1f);
    Car().vForward = Vec3(1.0f, 0.0f, 0.0f);
    // 9 + 16 is exactly 25, so the limit itself is not yet a spin. The rate of 5 still shakes the
    // view by up to (5 - 3) x 0.01 / 2 = 0.01, which the default tolerance just takes in.
    Car().vAngularVelocity = Vec3(3.0f, 4.0f, 0.0f);
    m_view->Update(0.1f);
    EXPECT_FALSE(m_view->bTurning);
    ExpectNear(m_view->vPosition, Vec3(90.0f, 5.0f, 100.0f), "behind the new heading");
}

TEST_F(CameraChase, ANearlyVerticalForwardAxisKeepsTheHeading)
{
    // The first two axes are too steep to give a heading, so the camera stays behind +z. The third
    // is barely less steep but counts, and the camera goes the full 10 behind +x although the
    // level part is only 0.02 long.
    const struct {
        Vec3 forward;
        Vec3 expected;
    } cases[] = {
        {Vec3(0.014f, 0.9999f, 0.0f), Vec3(100.0f, 5.0f, 90.0f)},
        {Vec3(0.0f, -1.0f, 0.0f), Vec3(100.0f, 5.0f, 90.0f)},
        {Vec3(0.02f, 0.9998f, 0.0f), Vec3(90.0f, 5.0f, 100.0f)},
    };
    for (const auto& c : cases) {
        m_cameras.Clear();
        m_cameras.AddVehicleView(&m_car);
        m_view = m_cameras.GetCurrentView();
        // This update gives the view the +z heading that it has to keep when the next axis is too
        // steep.
        Car().vForward = Vec3(0.0f, 0.0f, 1.0f);
        m_view->Update(0.1f);
        Car().vForward = c.forward;
        m_view->Update(0.1f);
        ExpectNear(m_view->vPosition, c.expected, "forward y " + std::to_string(c.forward.y));
    }
}

TEST_F(CameraChase, TheCameraKeepsItsClearanceAboveTheGroundAndInFrontOfObstacles)
{
    CEntity wall;
    const Vec3 behind(100.0f, 5.0f, 91.0f);  // the candidate after the car moved 1 ahead
    // Ground at -100 is too low to lift the camera, so those cases show the obstacle rule alone.
    // The hit at (100, 3, 95) plus 1 along its normal (0, 1, 0) gives (100, 4, 95).
    const struct {
        const char* name;
        float ground;
        bool hits;
        bool object;
        CEntity* hitEntity;
        Vec3 expected;
    } cases[] = {
        {"0.5 above the ground is raised to 1", 4.5f, false, false, nullptr, Vec3(100.0f, 5.5f, 91.0f)},
        {"2 above the ground stays", 3.0f, false, false, nullptr, behind},
        {"an obstacle puts it 1 off the hit", -100.0f, true, true, &wall, Vec3(100.0f, 4.0f, 95.0f)},
        {"the target itself is no obstacle", -100.0f, true, true, &m_car, behind},
        {"a hit on no physics object is no obstacle", -100.0f, true, false, nullptr, behind},
    };
    for (const auto& c : cases) {
        m_cameras.Clear();
        m_cameras.AddVehicleView(&m_car);
        m_view = m_cameras.GetCurrentView();
        m_world.bHasGround = false;
        m_world.bObstacleHits = false;
        Car().vPosition = kStart;
        // The first update makes no correction, so the one after the car has moved is the one
        // under test.
        m_view->Update(0.1f);
        m_world.obstacleRays.clear();
        m_world.bHasGround = true;
        m_world.fGround = c.ground;
        m_world.bObstacleHits = c.hits;
        m_world.obstacleHit.vPoint = Vec3(100.0f, 3.0f, 95.0f);
        m_world.obstacleHit.vNormal = Vec3(0.0f, 1.0f, 0.0f);
        m_world.obstacleHit.bObject = c.object;
        m_world.obstacleHit.pEntity = c.hitEntity;
        // The car has to move: no obstacle ray is cast while the camera's position stays the same.
        Car().vPosition = kStart + Vec3(0.0f, 0.0f, 1.0f);
        m_view->Update(0.1f);
        ExpectNear(m_view->vPosition, c.expected, c.name);
        // One ray is cast in the ground cases too, where nothing is hit.
        ASSERT_EQ(m_world.obstacleRays.size(), 1u) << c.name;
        ExpectNear(m_world.obstacleRays[0].vFrom, Car().vPosition + Vec3(0.0f, 2.0f, 0.0f), "from the look point");
    }

    // The car stands where the last case left it and that case ended without a correction, so the
    // next update arrives at the same position again.
    m_world.obstacleRays.clear();
    m_world.bObstacleHits = false;
    m_world.bHasGround = false;
    m_view->Update(0.1f);
    EXPECT_TRUE(m_world.obstacleRays.empty()) << "no ray while the position does not change";
}

TEST_F(CameraChase, ShakeAddsSpinTankAndImpulseAndOnlyAShakingUpdateDecaysTheImpulse)
{
    CEntity tank;
    // The parts add up: impulse 0.5, spin (4 - 3) x 0.01 = 0.01 and the tank's 2 halved to 1 at
    // half its radius make 1.51. The tank's own view leaves out the last two.
    const struct {
        const char* name;
        bool korvathView;
        float impulse;
        Vec3 spin;
        bool tankNear;
        float total;
    } cases[] = {
        {"nothing shakes", false, 0.0f, Vec3(), false, 0.0f},
        {"a negative impulse moves nothing", false, -1.0f, Vec3(), false, 0.0f},
        {"an impulse", false, 0.5f, Vec3(), false, 0.5f},
        {"a spin above 3 rad/s", false, 0.0f, Vec3(0.0f, 4.0f, 0.0f), false, 0.01f},
        {"the tank halfway into its shake radius", false, 0.0f, Vec3(), true, 1.0f},
        {"all three", false, 0.5f, Vec3(0.0f, 4.0f, 0.0f), true, 1.51f},
        {"the tank's own view shakes only by the impulse", true, 0.5f, Vec3(0.0f, 4.0f, 0.0f), true, 0.5f},
    };
    for (const auto& c : cases) {
        m_cameras.Clear();
        if (c.korvathView) {
            m_cameras.AddKorvathView(&m_car);
        } else {
            m_cameras.AddVehicleView(&m_car);
        }
        m_view = m_cameras.GetCurrentView();
        Car().vAngularVelocity = Vec3();
        m_view->Update(0.1f);
        // The unshaken place, taken before spin, tank and impulse are set, against which the
        // offsets are measured.
        const Vec3 steady = m_view->vPosition;

        // The spin stays below the turning threshold; the tank is 20 away with a radius of 40.
        Car().vAngularVelocity = c.spin;
        m_world.bHasShaker = c.tankNear;
        m_world.shaker = SCameraShaker{kStart + Vec3(0.0f, 0.0f, 20.0f), 40.0f, 2.0f};
        m_view->fShakeImpulse = c.impulse;
        // Seeding, drawing two numbers and seeding again lets the test know the numbers that
        // Update will draw: the first moves x, the second y. Each is scaled to between -0.5 and
        // 0.5, so a total of 1 shakes by at most half a unit.
        crt::SeedRandom(11);
        const float r1 = static_cast<float>(crt::Random()) / 32767.0f - 0.5f;
        const float r2 = static_cast<float>(crt::Random()) / 32767.0f - 0.5f;
        crt::SeedRandom(11);
        m_view->Update(0.1f);
        EXPECT_NEAR(m_view->vPosition.x, steady.x + r1 * c.total, 2e-3f) << c.name;
        EXPECT_NEAR(m_view->vPosition.y, steady.y + r2 * c.total, 2e-3f) << c.name;
        EXPECT_FLOAT_EQ(m_view->vPosition.z, steady.z) << c.name;
        // An impulse of 0.5 drops to 0.45 after one shaking update. The impulse of -1 makes the
        // total negative, so nothing shakes and it stays -1.
        EXPECT_FLOAT_EQ(m_view->fShakeImpulse, c.total > 0.0f ? c.impulse * 0.9f : c.impulse) << c.name;
        // Switched off so that the next case's first update gives an unshaken position.
        m_world.bHasShaker = false;
    }
}

TEST_F(CameraChase, ThePlayersViewAimsItsWeaponAndTellsTheHudWhatTheCrosshairMeets)
{
    CEntity other;
    const Vec3 hitPoint(100.0f, 1.0f, 150.0f);
    // Only the ground and another entity draw the aim to the hit point. A miss and the player's
    // own vehicle both fall back to the far point, and only another entity is passed to the HUD.
    const struct {
        const char* name;
        bool hits;
        bool object;
        CEntity* entity;
        bool aimsAtHit;
        CEntity* crosshair;
    } cases[] = {
        {"a miss aims 1000 out from the camera", false, false, nullptr, false, nullptr},
        {"the ground", true, false, nullptr, true, nullptr},
        {"the player's own vehicle", true, true, &m_car, false, nullptr},
        {"another entity", true, true, &other, true, &other},
    };
    Drive();
    Car().vWeaponPosition = kStart + Vec3(0.0f, 1.0f, 1.0f);
    // No update comes before this loop, so the first case also shows that the crosshair works on a
    // view's first update.
    for (const auto& c : cases) {
        m_world.crosshairRays.clear();
        m_world.crosshairTargets.clear();
        m_world.aims.clear();
        m_world.bCrosshairHits = c.hits;
        m_world.crosshairHit = SCameraRayHit{hitPoint, Vec3(0.0f, 1.0f, 0.0f), c.object, c.entity};
        m_view->Update(0.1f);
        ASSERT_EQ(m_world.crosshairRays.size(), 1u) << c.name;
        ExpectNear(m_world.crosshairRays[0].vFrom, Car().vWeaponPosition, "from the weapon");
        // For this ray vTo holds a direction, not an end point; the reach is given separately by
        // fLength.
        ExpectNear(m_world.crosshairRays[0].vTo, m_view->vViewDirection, "along the view");
        EXPECT_EQ(m_world.crosshairRays[0].fLength, 1000.0f);
        ASSERT_EQ(m_world.crosshairTargets.size(), 1u) << c.name;
        EXPECT_EQ(m_world.crosshairTargets[0], c.crosshair) << c.name;
        ASSERT_EQ(m_world.aims.size(), 1u) << c.name;
        EXPECT_EQ(m_world.aims[0].first, &m_car);
        // The ray starts at the weapon, but the fallback point is measured from the camera, 1000
        // along the view direction.
        ExpectNear(m_world.aims[0].second,
                   c.aimsAtHit ? hitPoint : m_view->vPosition + m_view->vViewDirection * 1000.0f, c.name);
    }

    const struct {
        const char* name;
        bool stepped;
        bool player;
    } silent[] = {{"a frame with a physics step", true, true}, {"another vehicle's view", false, false}};
    // The first entry changes only bStepped and the second only whose view it is, so each
    // condition is shown to silence the view by itself.
    for (const auto& s : silent) {
        m_world.crosshairRays.clear();
        m_world.aims.clear();
        m_world.bStepped = s.stepped;
        m_world.pLocalVehicle = s.player ? &m_car : &other;
        m_view->Update(0.1f);
        EXPECT_TRUE(m_world.crosshairRays.empty()) << s.name;
        EXPECT_TRUE(m_world.aims.empty()) << s.name;
    }
}

TEST_F(CameraChase, TheListenerMovesWithTheDisplacementOverTheFrameTime)
{
    // The car moves 1 along z, so the speed is 1 / 0.5 = 2 and 1 / 0.25 = 4. A frame time of 0
    // gives a speed of 0 and no division by it.
    const struct {
        float dt;
        float velocityZ;
    } cases[] = {{0.5f, 2.0f}, {0.25f, 4.0f}, {0.0f, 0.0f}};
    for (const auto& c : cases) {
        Car().vPosition = kStart;
        // Brings the view back to the start position, so that the measured displacement is 1 in
        // each round. Recording begins only afterwards, which leaves a single listener call to
        // look at.
        m_view->Update(0.1f);
        fsound::StartRecordingCalls();
        Car().vPosition = kStart + Vec3(0.0f, 0.0f, 1.0f);
        m_view->Update(c.dt);
        const std::vector<fsound::RecordedCall> calls = ListenerCalls();
        ASSERT_EQ(calls.size(), 1u) << c.dt;
        const std::vector<float>& position = calls[0].vectors.at(0);
        const std::vector<float>& velocity = calls[0].vectors.at(1);
        EXPECT_NEAR(position[0], -m_view->vPosition.x, 1e-4f) << "x negated for the sound library";
        EXPECT_NEAR(position[2], m_view->vPosition.z, 1e-4f);
        EXPECT_NEAR(velocity[2], c.velocityZ, 1e-3f) << c.dt;
        EXPECT_NEAR(velocity[0], 0.0f, 1e-4f) << c.dt;
        EXPECT_NEAR(velocity[1], 0.0f, 1e-4f) << c.dt;
    }
}

TEST_F(CameraChase, APlacedViewNeverMovesTheCameraNorPlacesTheListener)
{
    m_view->Update(0.1f);
    const Vec3 left = FramePosition();
    // Both views are in the same engine world and so share one camera. A placed view that moved it
    // would disturb the chase view's picture.
    m_cameras.AddView(Vec3(1.0f, 2.0f, 3.0f));
    // Adding a view does not make it current while another one is, so it is taken from the end of
    // the list.
    CCameraEntity* placed = m_cameras.GetViews().back();
    fsound::StartRecordingCalls();
    placed->Update(0.1f);
    ExpectNear(FramePosition(), left, "the shared camera stays where the last moving view left it");
    EXPECT_TRUE(ListenerCalls().empty());
    ExpectNear(placed->vPosition, Vec3(1.0f, 2.0f, 3.0f), "the placed position is only kept");
}

TEST_F(CameraChase, OnceTheTargetIsDeadTheViewTurnsInPlaceUnderTheMouse)
{
    m_view->Update(0.1f);
    const Vec3 place = FramePosition();
    const Vec3 field = m_view->vPosition;
    Car().bAlive = false;
    // Drive was not called: with a dead target the mouse turns the view although this is not the
    // player's vehicle. One unit over 1 s is 15 degrees.
    Car().vMouseMotion = Vec2(1.0f, 0.0f);
    fsound::StartRecordingCalls();
    m_view->Update(1.0f);
    EXPECT_FLOAT_EQ(m_view->fYawOffset, -15.0f) << "this frame's turn, not a running total";
    ExpectNear(FramePosition(), place, "the camera turns about its own position");
    ExpectNear(m_view->vPosition, field, "the position field stays");
    const Vec3 at = FrameAt();
    // atan2 of x and z is the angle from +z, the heading before the turn, and 57.29578 turns
    // radians into degrees.
    EXPECT_NEAR(std::atan2(at.x, at.z) * 57.29578f, -15.0f, 0.2f) << "turned 15 degrees the other way";
    ExpectNear(m_view->vViewDirection, at, "the view direction is the frame's at axis");
    const std::vector<fsound::RecordedCall> calls = ListenerCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].vectors.at(1), (std::vector<float>{0.0f, 0.0f, 0.0f})) << "a still listener";

    // Pitched far down, the look stops 65 degrees below the horizon, the chase pitch's limit.
    Car().vMouseMotion = Vec2(0.0f, 100.0f);
    // Each frame asks for 1500 degrees down, so after three of them the look must still rest on
    // the limit.
    for (int frame = 0; frame < 3; ++frame) {
        m_view->Update(1.0f);
    }
    EXPECT_NEAR(std::asin(FrameAt().y) * 57.29578f, -65.0f, 0.5f);
    // One unit back is 15 degrees, from -65 to -50. The surplus from the frames above was dropped;
    // had it been kept, the view would still be stuck at the limit.
    Car().vMouseMotion = Vec2(0.0f, -1.0f);
    m_view->Update(1.0f);
    EXPECT_NEAR(std::asin(FrameAt().y) * 57.29578f, -50.0f, 0.5f) << "and comes back up";
}

TEST_F(CameraChase, TheTanksViewDoesNotMoveOnceTheTankIsDead)
{
    m_cameras.Clear();
    m_cameras.AddKorvathView(&m_car);
    m_view = m_cameras.GetCurrentView();
    m_view->Update(0.1f);
    // A copy, since the update would change the frame's own matrix in place.
    const ox::Matrix before = FrameOf(*m_view)->modelling;
    Car().bAlive = false;
    Car().vMouseMotion = Vec2(3.0f, 3.0f);
    fsound::StartRecordingCalls();
    // An ordinary view would turn under this mouse motion once its target is dead; the tank's view
    // neither turns nor places the listener.
    m_view->Update(0.1f);
    ExpectNear(FrameAt(), FromEngine(before.at), "unturned");
    EXPECT_TRUE(ListenerCalls().empty());
}

TEST_F(CameraChase, AligningBehindTheTargetStoresTheFollowAngleInRadians)
{
    m_view->AlignBehindTarget();
    // The angle comes from the follow height of 5 over the distance of 10, about 0.464.
    EXPECT_FLOAT_EQ(m_view->fPitch, std::atan2(5.0f, 10.0f));
    CCameraEntity placed;
    placed.fPitch = 7.0f;
    placed.AlignBehindTarget();
    EXPECT_EQ(placed.fPitch, 7.0f) << "without a target nothing changes";
}

}  // namespace
}  // namespace gd::testing
