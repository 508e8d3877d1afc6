// This machine's own car in a networked game, told by the server where the server has it: it slides
// there within a fraction of a second rather than jumping, unless it is so far off that a slide would
// carry it through what stands between; and it takes the server's speed at once. Between such words it
// eases towards the host's state of it.
#include "base/timer.h"
#include "physics/spatial_helpers.h"
#include "world/tests/vehicle_test_fixture.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace gd {
namespace {

class ServersWord : public VehicleTest {
protected:
    void SetUp() override
    {
        VehicleTest::SetUp();
        m_network.networked = true;
        m_network.authority = false;
    }

    // Its own car driving along +z at the speed, on its wheels.
    CRoadWarrior& DrivingCar(float speed, float x = 320.0f)
    {
        CRoadWarrior& car = SpawnCar(Vec3(x, kGround + 1.0f, 100.0f), true);
        car.SetAuthority(true);
        RunFor(0.5f);
        Launch(car, Vec3(0.0f, 0.0f, speed));
        Frame();
        return car;
    }
};

// A slide of a share a frame: within a fifth of a second at sixty frames a second, and over three frames
// rather than in one at four.
TEST_F(ServersWord, ItsOwnCarSlidesToWhereTheServerHasItWithinAFifthOfASecondOverAFewFrames)
{
    const struct {
        float dt;
        int frames;
        float mostAFrame;
    } cases[] = {{kDt, 18, 15.0f * kDt / 0.2f + 0.5f}, {0.25f, 3, 15.0f / 3.0f + 0.5f}};
    float x = 200.0f;
    for (const auto& c : cases) {
        CRoadWarrior& car = DrivingCar(20.0f, x += 60.0f);
        const Vec3 told = car.position + Vec3(15.0f, 0.0f, 0.0f);
        float lastX = car.position.x;
        car.ApplyNetworkMotion(told, car.orientation, Vec3(0.0f, 0.0f, 20.0f), Vec3(), 0.0f, 0.0f, 0.0f);
        float mostAside = std::fabs(car.position.x - lastX);
        lastX = car.position.x;
        for (int frame = 0; frame < c.frames; ++frame) {
            Frame(c.dt);
            if (frame == 0) {
                EXPECT_NEAR(ForwardSpeed(car), 20.0f, 2.0f) << "at the server's speed";
            }
            mostAside = std::max(mostAside, std::fabs(car.position.x - lastX));
            lastX = car.position.x;
        }
        EXPECT_LT(mostAside, c.mostAFrame) << "a slide, a share a frame, at frames of " << c.dt << " s";
        EXPECT_NEAR(car.position.x, told.x, 0.5f) << "there after " << c.frames << " frames of " << c.dt << " s";
    }
}

// A fast machine draws frames of a fraction of a millisecond between longer ones: the slide still ends
// within its fifth of a second, and carries the car as far as it was told and no further, though the
// physics steps on few of those frames and the car drawn between runs on from its body at its speed.
TEST_F(ServersWord, ItsOwnCarSlidesForAFifthOfASecondAndNoFurtherHoweverShortItsFrames)
{
    const struct {
        const char* frames;
        std::vector<float> pattern;
    } cases[] = {{"a tenth of a millisecond between frames of 16 ms", {0.0001f, 0.0001f, 0.0001f, 0.016f}},
                 {"frames of 5 ms, stepped on one in seven", {0.005f}}};
    float x = 200.0f;
    for (const auto& c : cases) {
        CRoadWarrior& car = DrivingCar(20.0f, x += 60.0f);
        const Vec3 aside(10.0f, 0.0f, 0.0f);
        const Vec3 told = car.position + aside;
        car.ApplyNetworkMotion(told, car.orientation, Vec3(0.0f, 0.0f, 20.0f), Vec3(), 0.0f, 0.0f, 0.0f);
        // Where the car goes at its own speed from where it was told, frame by frame.
        Vec3 atItsSpeed = told;
        float seconds = 0.0f;
        for (std::size_t frame = 0; seconds < 0.3f; ++frame) {
            const float dt = c.pattern[frame % c.pattern.size()];
            atItsSpeed = atItsSpeed + car.velocity * dt;
            Frame(dt);
            seconds += dt;
        }
        EXPECT_LT(car.correctionLeft.Length(), 0.01f) << "the slide ended, " << c.frames;
        EXPECT_NEAR(car.position.x, told.x, 0.5f) << "as far aside as it was told, " << c.frames;
        EXPECT_NEAR(car.position.z, atItsSpeed.z, 0.8f) << "on at its own speed, no further, " << c.frames;
    }
}

// The word is read a while after the server sent it, longer when either machine draws its frames slowly:
// the car goes where the server's body has gone since, as far as the physics of the two keeps one clock.
TEST_F(ServersWord, ItsOwnCarGoesWhereTheServersBodyWentWhileTheWordWasOnItsWay)
{
    const struct {
        float age;
        float movedOn;
    } cases[] = {{0.1f, 0.1f}, {0.6f, 0.6f}, {1.5f, CDynamicsEngine::MostCarriedTime()}};
    float x = 200.0f;
    for (const auto& c : cases) {
        CRoadWarrior& car = DrivingCar(20.0f, x += 50.0f);
        const Vec3 told = car.position + Vec3(10.0f, 0.0f, 0.0f);
        car.ApplyNetworkMotion(told, car.orientation, Vec3(0.0f, 0.0f, 20.0f), Vec3(), 0.0f, 0.0f, c.age);
        const Vec3 goesTo = car.position + car.correctionLeft;
        // Less what a frame's time this machine's physics has not stepped yet.
        EXPECT_NEAR(goesTo.z, told.z + 20.0f * c.movedOn, 0.7f) << "read " << c.age << " s after it was sent";
        EXPECT_NEAR(goesTo.x, told.x, 0.1f) << "read " << c.age << " s after it was sent";
    }
}

// The word comes while this machine's physics still owes the time of a stalled frame: once it has stepped
// that time and the frames' after it, the car lies where the server's body has got to, not ahead of it
// by what it owed.
TEST_F(ServersWord, ItsOwnCarTakingTheWordWhileItsPhysicsOwesTimeEndsWhereTheServersBodyIs)
{
    CRoadWarrior& car = DrivingCar(20.0f);
    Frame(0.9f);
    ASSERT_GT(GetDynamicsEngine()->GetStepAccumulator(), 0.5f) << "the stalled frame's time is owed";
    const Vec3 told = car.position + Vec3(5.0f, 0.0f, 0.0f);
    constexpr float kAge = 0.7f;
    car.ApplyNetworkMotion(told, car.orientation, Vec3(0.0f, 0.0f, 20.0f), Vec3(), 0.0f, 0.0f, kAge);
    constexpr int kFrames = 20;
    constexpr float kFrame = 0.05f;
    RunFor(kFrames * kFrame, kFrame);
    // The server's body, rolling at 20 a second and slowing as this car does.
    EXPECT_NEAR(car.position.z, told.z + 20.0f * (kAge + kFrames * kFrame), 3.0f);
}

// The word is read at the start of a long frame, before the physics steps that frame's time: once it has,
// the car lies where the server's body has got to, not ahead of it by the frame.
TEST_F(ServersWord, ItsOwnCarTakingTheWordAtTheStartOfALongFrameEndsWhereTheServersBodyIs)
{
    // The clock stands but as the test moves it on, and runs again afterwards.
    struct SStoppedClock {
        SStoppedClock()
        {
            GetTimer().Start();
            GetTimer().Pause();
        }
        ~SStoppedClock() { GetTimer().Start(); }
    } stoppedClock;
    CRoadWarrior& car = DrivingCar(20.0f);
    constexpr int kTenthsOfTheFrame = 3;
    for (int tenth = 0; tenth < kTenthsOfTheFrame; ++tenth) {
        GetTimer().Step();
    }
    const Vec3 told = car.position + Vec3(5.0f, 0.0f, 0.0f);
    constexpr float kAge = 0.4f;
    car.ApplyNetworkMotion(told, car.orientation, Vec3(0.0f, 0.0f, 20.0f), Vec3(), 0.0f, 0.0f, kAge);
    Frame(0.1f * kTenthsOfTheFrame);
    constexpr int kFrames = 10;
    constexpr float kFrame = 0.05f;
    RunFor(kFrames * kFrame, kFrame);
    // The server's body, rolling at 20 a second and slowing as this car does.
    EXPECT_NEAR(car.position.z, told.z + 20.0f * (kAge + kFrames * kFrame), 3.0f);
}

// The server has the car heading elsewhere than this machine had it (it drove on blind while this one
// turned): the car goes on at the server's heading, its wheels turned with it, as the server's body does.
TEST_F(ServersWord, ItsOwnCarTurnedByTheServersWordKeepsTheServersHeading)
{
    for (const float degrees : {-20.0f, 20.0f}) {
        CRoadWarrior& car = DrivingCar(20.0f, degrees > 0.0f ? 250.0f : 350.0f);
        ox::Quaternion told = car.orientation;
        RotateOrientation(told, Vec3(0.0f, 1.0f, 0.0f), degrees);
        const Vec3 ahead = QuaternionRotateVector(told, Vec3(0.0f, 0.0f, 1.0f));
        car.ApplyNetworkMotion(car.position, told, ahead * 20.0f, Vec3(), 0.0f, 0.0f, 0.0f);
        RunFor(1.0f);
        const Vec3 now = QuaternionRotateVector(car.orientation, Vec3(0.0f, 0.0f, 1.0f));
        EXPECT_LT(SafeAcos(now.Dot(ahead)) * kDegreesPerRadian, 2.0f) << "turned " << degrees << " degrees";
    }
}

// Told a heading 30 degrees from its own while its wheels roll at 30 units a second: each wheel goes on
// rolling about its axle at the new heading as fast as it rolled, not about the old axle's line, which
// its joint would wrench back against the chassis.
TEST_F(ServersWord, ItsOwnCarTurnedByTheServersWordRollsOnAboutItsTurnedAxles)
{
    CRoadWarrior& car = DrivingCar(30.0f);
    car.forward = true;
    RunFor(0.3f);
    const auto relativeSpin = [&car](const CWheel& wheel) {
        const dReal* own = dBodyGetAngularVel(wheel.physicsState.body);
        const dReal* chassis = dBodyGetAngularVel(car.physicsState.body);
        return Vec3(static_cast<float>(own[0] - chassis[0]), static_cast<float>(own[1] - chassis[1]),
                    static_cast<float>(own[2] - chassis[2]));
    };
    std::vector<float> rolled;
    for (const CWheel* wheel : car.wheels) {
        rolled.push_back(relativeSpin(*wheel).Length());
        ASSERT_GT(rolled.back(), 10.0f) << "it rolls";
    }
    ox::Quaternion told = car.orientation;
    RotateOrientation(told, Vec3(0.0f, 1.0f, 0.0f), 30.0f);
    const Vec3 ahead = QuaternionRotateVector(told, Vec3(0.0f, 0.0f, 1.0f));
    car.ApplyNetworkMotion(car.position, told, ahead * car.velocity.Length(), Vec3(), 0.0f, 1.0f, 0.0f);
    const Vec3 axle = QuaternionRotateVector(told, Vec3(1.0f, 0.0f, 0.0f));
    for (std::size_t index = 0; index < car.wheels.size(); ++index) {
        const Vec3 spin = relativeSpin(*car.wheels[index]);
        EXPECT_NEAR(std::fabs(spin.Dot(axle)), rolled[index], rolled[index] * 0.02f) << "wheel " << index;
        EXPECT_LT((spin - axle * spin.Dot(axle)).Length(), rolled[index] * 0.02f) << "wheel " << index;
    }
}

// This machine's car turns hard while the server's drives straight on: told so, it goes straight on, its
// wheels straight and its spin gone as the server's.
TEST_F(ServersWord, ItsOwnCarTurningWhereTheServersDrivesStraightGoesStraightOnWhenTold)
{
    CRoadWarrior& car = DrivingCar(25.0f);
    car.forward = true;
    RunFor(0.5f);
    const ox::Quaternion straight = car.orientation;
    const Vec3 ahead = QuaternionRotateVector(straight, Vec3(0.0f, 0.0f, 1.0f));
    car.steerRight = true;
    RunFor(0.8f);
    car.steerRight = false;
    ASSERT_GT(std::fabs(car.angularVelocity.y), 0.5f) << "it turns";
    car.ApplyNetworkMotion(car.position, straight, ahead * car.velocity.Length(), Vec3(), 0.0f, 1.0f, 0.0f);
    RunFor(1.0f);
    const Vec3 now = QuaternionRotateVector(car.orientation, Vec3(0.0f, 0.0f, 1.0f));
    EXPECT_LT(SafeAcos(now.Dot(ahead)) * kDegreesPerRadian, 2.0f);
}

TEST_F(ServersWord, ItsOwnCarFarFromWhereTheServerHasItIsPutThereAtOnce)
{
    CRoadWarrior& car = DrivingCar(20.0f);
    const Vec3 told = car.position + Vec3(60.0f, 0.0f, 0.0f);
    car.ApplyNetworkMotion(told, car.orientation, Vec3(0.0f, 0.0f, 20.0f), Vec3(), 0.0f, 0.0f, 0.0f);
    Frame();
    EXPECT_NEAR(car.position.x, told.x, 0.5f);
}

// The host's state of its own car, heard a few times a second, is eased towards a little each frame, no
// faster than a few units a second, from where the host's body has gone on to while the state was on its
// way; one so far apart for its speed that the host's word must settle it eases nothing.
TEST_F(ServersWord, ItsOwnCarEasesTowardsTheHostsStateAFewUnitsASecond)
{
    const struct {
        float aside;
        float age;
        float eased;
    } cases[] = {{4.0f, 0.0f, 4.0f}, {-4.0f, 0.2f, -4.0f}, {12.0f, 0.0f, 12.0f}, {40.0f, 0.0f, 0.0f}};
    constexpr float kMostASecond = 10.0f;
    float x = 200.0f;
    for (const auto& c : cases) {
        CRoadWarrior& car = DrivingCar(20.0f, x += 60.0f);
        const Vec3 velocity(0.0f, 0.0f, 20.0f);
        const Vec3 from = car.position;
        car.TakeHostsState(from + Vec3(c.aside, 0.0f, 0.0f) - velocity * c.age, car.orientation, velocity, Vec3(),
                           c.age);
        EXPECT_NEAR(car.hostsStateLeft.position.z, 0.0f, 0.7f) << "moved on by its age, " << c.aside << " aside";
        float mostAFrame = 0.0f;
        float lastX = car.position.x;
        for (int frame = 0; frame < 150; ++frame) {
            Frame();
            mostAFrame = std::max(mostAFrame, std::fabs(car.position.x - lastX));
            lastX = car.position.x;
        }
        EXPECT_NEAR(car.position.x - from.x, c.eased, 0.5f) << c.aside << " aside";
        EXPECT_LT(mostAFrame, kMostASecond * kDt + 0.05f) << c.aside << " aside";
    }
}

// Its heading and its speed along the ground are eased towards the host's as well, so that a car a little
// off the host's way or speed does not drift off again as soon as its place is eased back: coasting on
// with the host's state heard twenty times a second, it ends on the host's heading and at its speed, but
// for the little its coasting lags by.
TEST_F(ServersWord, ItsOwnCarEasesTowardsTheHostsHeadingAndSpeed)
{
    const struct {
        float turn;
        float faster;
    } cases[] = {{0.2f, 0.0f}, {-0.25f, 4.0f}, {0.0f, -5.0f}};
    const auto nose = [](const ox::Quaternion& orientation) {
        const Vec3 forward = QuaternionRotateVector(orientation, Vec3(0.0f, 0.0f, 1.0f));
        return std::atan2(forward.x, forward.z);
    };
    float x = 200.0f;
    for (const auto& c : cases) {
        CRoadWarrior& car = DrivingCar(20.0f, x += 60.0f);
        ox::Quaternion hosts = car.orientation;
        RotateOrientation(hosts, Vec3(0.0f, 1.0f, 0.0f), c.turn * kDegreesPerRadian);
        const float hostsSpeed = 20.0f + c.faster;
        const Vec3 hostsVelocity = QuaternionRotateVector(hosts, Vec3(0.0f, 0.0f, 1.0f)) * hostsSpeed;
        const Vec3 from = car.position;
        for (int frame = 0; frame < 150; ++frame) {
            if (frame % 3 == 0) {
                car.TakeHostsState(from + hostsVelocity * (static_cast<float>(frame) * kDt), hosts, hostsVelocity,
                                   Vec3(), 0.0f);
            }
            Frame();
        }
        EXPECT_NEAR(nose(car.orientation), nose(hosts), 0.03f) << c.turn << " turned, " << c.faster << " faster";
        EXPECT_NEAR(std::hypot(car.velocity.x, car.velocity.z), hostsSpeed, 1.6f)
            << c.turn << " turned, " << c.faster << " faster";
    }
}

}  // namespace
}  // namespace gd
