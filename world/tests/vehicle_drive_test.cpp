/*
 * Drives a simulated car by its control flags alone and checks the motion that results: speeding
 * up, turning, braking, reversing, coming to rest, and which wheels do the work. A test spawns a
 * car, usually lets it settle, holds a flag for some time and then measures speed, heading or
 * wheel state. The limits are mostly ratios or comparisons between two runs, so they tolerate
 * changes in tuning. Tests that loop over several runs remove the car after each one, so that a
 * run never meets the car before it.
 */
#include "world/tests/vehicle_test_fixture.h"

#include <algorithm>
#include <cmath>

namespace gd {
namespace {

// Nothing of the car or its wheels is a NaN or infinite.
void ExpectFinite(const CRoadWarrior& car)
{
    EXPECT_TRUE(car.position.IsFinite() && car.velocity.IsFinite() && car.angularVelocity.IsFinite() &&
                std::isfinite(car.orientation.w));
    for (const CWheel* wheel : car.wheels) {
        EXPECT_TRUE(wheel->position.IsFinite() && wheel->angularVelocity.IsFinite());
    }
}

TEST_F(VehicleTest, HoldingForwardSpeedsUpUprightAndNeverBeyondTheWheelsTargetSpeed)
{
    CRoadWarrior& car = SpawnCar(Vec3(320, 0, 100));
    ASSERT_TRUE(car.inPlay);
    // Fatal, because the wheels are indexed further down.
    ASSERT_EQ(car.wheels.size(), 4u);
    // Lets the car settle on its wheels, so that the drop is not measured as driving.
    RunFor(1.0f);
    const Vec3 start = car.position;
    car.forward = true;
    float previous = 0.0f;
    float fastest = 0.0f;
    for (int second = 0; second < 6; ++second) {
        RunFor(1.0f);
        SCOPED_TRACE(second);
        ExpectFinite(car);
        EXPECT_GT(car.up.y, 0.95f) << "upright";
        for (const CWheel* wheel : car.wheels) {
            EXPECT_LT(wheel->position.y, car.position.y) << "wheels down";
        }
        // Only the first two seconds must show a clear gain; later the car nears its target speed
        // and the gain shrinks.
        if (second < 2) {
            EXPECT_GT(ForwardSpeed(car), previous + 0.5f) << "speeds up";
        }
        previous = ForwardSpeed(car);
        fastest = std::max(fastest, Speed(car));
    }
    // The limit is used as radians a second, whatever its name says: times the radius it is a
    // ground speed. A limit of 60 on a wheel of radius 0.5 would give 30 units a second.
    const float wheelTarget = LightCar().fMaxRPM * car.wheels[0]->radius;
    EXPECT_LE(fastest, wheelTarget * 1.02f);
    // Keeps a car that hardly moves from passing on the upper bound alone.
    EXPECT_GT(fastest, wheelTarget * 0.5f);
    EXPECT_GT((car.position - start).Dot(car.at), 20.0f) << "it went forward";
}

TEST_F(VehicleTest, SteeringTurnsEitherWayOnAFiniteCircle)
{
    float turns[2] = {0.0f, 0.0f};
    for (const bool left : {true, false}) {
        SCOPED_TRACE(left ? "left" : "right");
        CRoadWarrior& car = SpawnCar(Vec3(left ? 200.0f : 440.0f, 0, 200));
        RunFor(1.0f);
        car.forward = true;
        RunFor(2.0f);
        const Vec3 heading = car.at;
        (left ? car.steerLeft : car.steerRight) = true;
        float turned = 0.0f;
        Vec3 lastAt = car.at;
        for (int frame = 0; frame < 180; ++frame) {
            Frame();
            Vec3 cross;
            lastAt.Cross(car.at, cross);
            // For two unit headings a frame apart, the vertical part of the cross product is the
            // sine of the small angle between them, close to the angle in radians. Summed with its
            // sign it gives the total turn and its direction, which the first and last headings
            // alone would not.
            turned += cross.y;
            lastAt = car.at;
        }
        ExpectFinite(car);
        // Left steering (negative) turns one way, right the other; both by a clear angle.
        EXPECT_GT(std::fabs(turned), 0.5f);
        // A dot product of 0.9 is about 26 degrees, so the car must end at least that far off its
        // first heading.
        EXPECT_LT(heading.Dot(car.at), 0.9f);
        EXPECT_GT(Speed(car), 2.0f) << "still driving on the circle";
        turns[left ? 0 : 1] = turned;
        // Resets the car, then takes it off the world's list, which holds plain pointers, before
        // the fixture's own list is emptied. Read what is needed from the car before this.
        car.Reset();
        m_world->roadWarriors.clear();
        m_cars.clear();
    }
    // The product is negative only when the signs differ, so this does not depend on which way
    // counts as positive.
    EXPECT_LT(turns[0] * turns[1], 0.0f) << "left and right turn opposite ways";
}

// The tyres grip sideways: at a middling speed and at the wheels' top speed a second of full lock turns
// the car, and once the key is let go the steering and the steered wheels come straight and the car
// runs on along its heading instead of sliding round.
TEST_F(VehicleTest, AFullLockTurnsTheCarAndOnceTheWheelsComeStraightItRunsStraight)
{
    struct SRun {
        float x;
        float runUpSeconds;
    };
    for (const SRun run : {SRun{200.0f, 2.0f}, SRun{440.0f, 8.0f}}) {
        SCOPED_TRACE(run.runUpSeconds);
        CRoadWarrior& car = SpawnCar(Vec3(run.x, 0, 100));
        RunFor(1.0f);
        car.forward = true;
        RunFor(run.runUpSeconds);
        car.steerLeft = true;
        float fastestTurn = 0.0f;
        for (int frame = 0; frame < 60; ++frame) {
            Frame();
            // The peak is kept, not the last value, since the turn rate may vary while the lock
            // builds up.
            fastestTurn = std::max(fastestTurn, std::fabs(car.angularVelocity.y));
        }
        EXPECT_GT(fastestTurn, 0.5f) << "the full lock turns the car";
        car.steerLeft = false;
        // The forward pedal is still held here, so the car has to straighten under power.
        RunFor(1.5f);
        ExpectFinite(car);
        // Exact on purpose: the steering must return to 0 itself, not just close to it, or the car
        // would keep drifting.
        EXPECT_EQ(car.steering, 0.0f);
        for (const CWheel* wheel : car.wheels) {
            EXPECT_LT(std::fabs(wheel->GetSteerAngle()), 0.02f) << "wheel " << wheel->wheelIndex << " comes straight";
        }
        EXPECT_LT(std::fabs(car.angularVelocity.y), 0.05f) << "the car stops turning";
        // Taking away the part of the velocity along the heading leaves the slide. A tenth of the
        // speed is a slip of about 6 degrees, a limit that suits both run-ups because it scales
        // with speed.
        const Vec3 sideways = car.velocity - car.at * ForwardSpeed(car);
        EXPECT_LT(sideways.Length(), 0.1f * Speed(car)) << "and runs along its heading";
        car.Reset();
        m_world->roadWarriors.clear();
        m_cars.clear();
    }
}

TEST_F(VehicleTest, ReverseWhileRollingStopsSoonerThanRollingOut)
{
    float stopTimes[2] = {0.0f, 0.0f};
    for (const bool braking : {false, true}) {
        CRoadWarrior& car = SpawnCar(Vec3(braking ? 200.0f : 440.0f, 0, 100));
        RunFor(1.0f);
        car.forward = true;
        RunFor(3.0f);
        car.forward = false;
        car.reverse = braking;
        float t = 0.0f;
        // Stops at 0.5, not at 0, as a rolling car may creep for long. The 20 s cap ends the loop
        // if the car never slows; should both runs reach it, their times are equal and the strict
        // comparison below fails.
        while (ForwardSpeed(car) > 0.5f && t < 20.0f) {
            Frame();
            t += kDt;
        }
        stopTimes[braking ? 1 : 0] = t;
        ExpectFinite(car);
        car.Reset();
        m_world->roadWarriors.clear();
        m_cars.clear();
    }
    EXPECT_LT(stopTimes[1], stopTimes[0]) << "braking " << stopTimes[1] << " s, rolling " << stopTimes[0];
}

TEST_F(VehicleTest, ReverseHeldFromRestBacksTheCarAway)
{
    CRoadWarrior& car = SpawnCar(Vec3(320, 0, 100));
    RunFor(1.0f);
    const Vec3 start = car.position;
    car.reverse = true;
    RunFor(3.0f);
    ExpectFinite(car);
    EXPECT_GT(car.up.y, 0.95f) << "upright";
    // The throttle takes a second to reach full reverse, and the rear wheels then drive the car back
    // towards their target speed: it backs more than half a second at that speed.
    const float wheelTarget = LightCar().fMaxRPM * car.wheels[0]->radius;
    // Negated so that distance covered backwards counts as positive.
    const float backed = -(car.position - start).Dot(car.at);
    EXPECT_GT(backed, 0.5f * wheelTarget) << "backing at " << -ForwardSpeed(car);
}

TEST_F(VehicleTest, WithNoInputItComesToRestAndItsBodySleeps)
{
    CRoadWarrior& car = SpawnCar(Vec3(320, 0, 320));
    // Driven first, so that the rest is reached from real motion and not simply kept from the
    // spawn.
    car.forward = true;
    RunFor(2.0f);
    car.forward = false;
    // ODE disables a body only after it has stayed nearly still for a while, so the time must
    // cover both the rolling out and that wait.
    RunFor(25.0f);
    ExpectFinite(car);
    EXPECT_LT(Speed(car), 0.05f);
    EXPECT_FALSE(dBodyIsEnabled(car.physicsState.body));
}

TEST_F(VehicleTest, OnlyTheRearWheelsDriveUnlessFourWheelDrive)
{
    for (const bool fourWheelDrive : {false, true}) {
        GetWorldDefinitions().vehicleDefs[0].b4WD = fourWheelDrive;
        CRoadWarrior& car = SpawnCar(Vec3(fourWheelDrive ? 200.0f : 440.0f, 0, 100));
        RunFor(0.5f);
        car.forward = true;
        // Time for the throttle to rise, as the drive speed checked below must be above 0 on the
        // driven wheels.
        RunFor(0.5f);
        for (std::size_t i = 0; i < car.wheels.size(); ++i) {
            // Wheels 0 and 1 are the front pair, 2 and 3 the rear. The rear pair is driven in both
            // runs, the front pair only with four-wheel drive.
            const bool driven = fourWheelDrive || i >= 2;
            EXPECT_EQ(car.wheels[i]->driveFactor, driven ? 1.0f : 0.0f) << i;
            EXPECT_EQ(car.wheels[i]->GetDriveSpeed() > 0.0f, driven) << i;
            EXPECT_EQ(car.wheels[i]->steerFactor, i < 2 ? 1.0f : 0.0f) << i;
            // The front pair takes three quarters of the braking: 1.5 of a total of 2.
            EXPECT_EQ(car.wheels[i]->brakeFactor, i < 2 ? 0.75f : 0.25f) << i;
        }
        car.Reset();
        m_world->roadWarriors.clear();
        m_cars.clear();
    }
}

}  // namespace
}  // namespace gd
