/*
 * Checks the vehicle engine's torque look-up, its split of one throttle input into drive and
 * brake, and its refusal of unusable curves. The samples of a curve are spread evenly from speed 0
 * to the maximum RPM, and a look-up interpolates between neighbours and is held to the end samples
 * outside that range.
 */
#include "physics/vehicle_engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace gd {
namespace {

TEST(VehicleEngine, TorqueCurveThrottleAndBrake)
{
    CVehicleEngine fresh;
    EXPECT_FLOAT_EQ(fresh.GetTorque(0.0f), 0.5f);
    // Halfway to the default maximum of 40: 0.5 + 0.5 * (5.0 - 0.5) = 2.75.
    EXPECT_FLOAT_EQ(fresh.GetTorque(20.0f), 2.75f);
    EXPECT_FLOAT_EQ(fresh.GetTorque(40.0f), 5.0f) << "the maximum reads the last sample";
    EXPECT_FLOAT_EQ(fresh.GetEngineSpeed(), 40.0f);

    CVehicleEngine flat;
    flat.SetEngineTorque(300.0f);
    for (const float speed : {0.0f, 13.0f, 27.5f, 40.0f}) {
        EXPECT_FLOAT_EQ(flat.GetTorque(speed), 300.0f) << speed;
    }

    CVehicleEngine curve;
    const float samples[] = {1.0f, 3.0f, 2.0f};
    ASSERT_TRUE(curve.SetTorqueCurve(samples, 3));
    curve.SetMaxRPM(10.0f);
    // Three samples over a maximum of 10 lie 5 apart, so 2.5 is midway between 1 and 3, and 7.5
    // midway between 3 and 2.
    EXPECT_FLOAT_EQ(curve.GetTorque(2.5f), 2.0f);
    EXPECT_FLOAT_EQ(curve.GetTorque(7.5f), 2.5f);

    CVehicleEngine single;
    const float one[] = {7.0f};
    // One sample leaves no neighbour to interpolate with, so it holds for the whole range.
    ASSERT_TRUE(single.SetTorqueCurve(one, 1));
    EXPECT_FLOAT_EQ(single.GetTorque(25.0f), 7.0f);

    struct Throttle {
        float input;
        float throttle;
        float brake;
    };
    for (const Throttle& c : {Throttle{-0.5f, 0.0f, 0.5f}, Throttle{0.0f, 0.0f, 0.0f}, Throttle{0.75f, 0.75f, 0.0f}}) {
        SCOPED_TRACE(c.input);
        CVehicleEngine engine;
        engine.SetBrakePower(200.0f);
        engine.SetThrottle(c.input);
        EXPECT_EQ(engine.GetThrottle(), c.throttle);
        EXPECT_EQ(engine.GetBrake(), c.brake);
        // Braking makes the target negative: an input of -0.5 gives -0.5 * 40 = -20, and a brake
        // torque of 0.5 * 200 = 100.
        EXPECT_FLOAT_EQ(engine.GetTargetRPM(), (c.throttle - c.brake) * 40.0f);
        EXPECT_FLOAT_EQ(engine.GetBrakeTorque(), c.brake * 200.0f);
    }
}

TEST(VehicleEngine, TheTorqueLookUpStaysInTheCurveForAnySpeedAndMaximum)
{
    const float samples[] = {10.0f, 20.0f, 30.0f, 40.0f};
    struct Case {
        const char* name;
        float maxRpm;
        float speed;
        float torque;
    };
    // A speed that is not a number compares false with everything, so ordinary range checks can
    // let it through to the sample index. A maximum of 0 would turn 12 / 0 into infinity and pick
    // the last sample, while the first is expected.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {"rolling backwards reads the first sample", 30.0f, -12.0f, 10.0f},
        {"faster than the engine reads the last sample", 30.0f, 95.0f, 40.0f},
        {"just above the maximum reads the last sample", 30.0f, 31.0f, 40.0f},
        {"an infinite speed reads the last sample", 30.0f, inf, 40.0f},
        {"a speed that is not a number reads the first sample", 30.0f, nan, 10.0f},
        {"a maximum of 0 reads the first sample", 0.0f, 12.0f, 10.0f},
        {"a negative maximum reads the first sample", -30.0f, 12.0f, 10.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CVehicleEngine engine;
        ASSERT_TRUE(engine.SetTorqueCurve(samples, 4));
        engine.SetMaxRPM(c.maxRpm);
        EXPECT_FLOAT_EQ(engine.GetTorque(c.speed), c.torque);
    }
}

TEST(VehicleEngine, AnEmptyCurveIsRefusedAndTheOldOneKept)
{
    CVehicleEngine engine;
    engine.SetEngineTorque(120.0f);
    const float samples[] = {1.0f};
    EXPECT_FALSE(engine.SetTorqueCurve(samples, 0));
    EXPECT_FALSE(engine.SetTorqueCurve(nullptr, 3));
    // SetEngineTorque leaves a flat curve of two samples, and both refused calls must leave its
    // count and values as they were.
    EXPECT_EQ(engine.GetSampleCount(), 2u);
    EXPECT_FLOAT_EQ(engine.GetTorque(20.0f), 120.0f);
}

}  // namespace
}  // namespace gd
