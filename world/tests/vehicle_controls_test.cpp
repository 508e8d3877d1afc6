/*
 * Checks how a vehicle turns held pedals, steering keys and turbo into a throttle, a steering
 * value and a turbo meter, with no level or physics around it. The fixture gives one car round
 * rates, a test presses controls on it, and Run steps UpdateControls at a fixed 0.05 s, so each
 * expected value can be worked out by hand. The clamped ramp function is checked first, on its
 * own. The table of cases shares that one car, which is why it is reset before a case presses
 * anything.
 */
#include "world/road_warrior.h"
#include "world/world_definitions.h"
#include "world/world_network.h"

#include <gtest/gtest.h>

#include <functional>

namespace gd {
namespace {

// A road warrior in play as far as its controls go: alive, on the authority, with a definition.
class VehicleControls : public ::testing::Test {
protected:
    VehicleControls()
    {
        // Per 0.05 s step these rates move the throttle by 0.1 under acceleration and by 0.2 under
        // braking, and the steering by 0.15. Changing one means working out the tables again.
        m_definition.fMaxAcceleration = 2.0f;
        m_definition.fBrakePower = 4.0f;
        m_definition.fMaxTurnRate = 3.0f;
        m_car.definition = &m_definition;
        m_car.alive = true;
        m_car.authority = true;
        // The cost is a negative rate: a second of turbo takes a full meter from 100 to 50, a
        // second of recharge gives 10 back.
        m_car.turboCostPerSec = -50.0f;
        m_car.turboRechargePerSec = 10.0f;
    }

    void Run(float seconds, float dt = 0.05f)
    {
        // The small margin absorbs float error in the summed time; without it a sum just short of
        // the end would add a step.
        for (float t = 0.0f; t < seconds - 1e-4f; t += dt) {
            m_car.UpdateControls(dt);
        }
    }

    // Declared before the car, which keeps a pointer to it, so that it is destroyed after the car.
    SVehicleDefinition m_definition;
    CRoadWarrior m_car{0, 0};
};

TEST(ApproachClamped, RampsAndClampsEitherWay)
{
    struct Case {
        float value, start, end, dt, rate, expected;
    };
    // In the fourth row 5 s at 0.1 would reach 0.5; cut to 1 s the step gives 0.1, which the start
    // lifts to 0.25. The last row falls by 0.4, from 0.5 to 0.1.
    const Case cases[] = {
        {0.0f, 0.25f, 1.0f, 0.1f, 1.0f, 0.25f},      // below the start jumps to it
        {0.5f, 0.25f, 1.0f, 0.1f, 1.0f, 0.6f},       // ramps
        {0.95f, 0.25f, 1.0f, 0.1f, 1.0f, 1.0f},      // stops at the end
        {0.0f, 0.25f, 1.0f, 5.0f, 0.1f, 0.25f},      // the step is at most 1 s
        {0.0f, -0.25f, -1.0f, 0.1f, -1.0f, -0.25f},  // start above the end
        {-0.9f, -0.25f, -1.0f, 0.5f, -1.0f, -1.0f}, {0.5f, 1.0f, -1.0f, 0.1f, -4.0f, 0.1f},  // through zero
    };
    for (const Case& c : cases) {
        float value = c.value;
        ApproachClamped(value, c.start, c.end, c.dt, c.rate);
        EXPECT_FLOAT_EQ(value, c.expected) << c.value << " " << c.start << " " << c.end;
    }
}

TEST_F(VehicleControls, ThrottleSteeringAndTurbo)
{
    struct Case {
        const char* name;
        std::function<void(CRoadWarrior&)> set;
        float seconds;
        // 0 is full simulation, where a pedal makes the throttle jump to a quarter; at the other
        // levels it ramps from where it is.
        int lod;
        float throttle;
        float steering;
        float turboLevel;
    };
    const Case cases[] = {
        {"forward while rolling backwards at full simulation jumps to 0.25, then ramps",
         [](CRoadWarrior& c) {
             // Two steps: the first jumps to 0.25, the second adds 0.1.
             c.throttle = -0.8f;
             c.forward = true;
         },
         0.1f, 0, 0.35f, 0.0f, 100.0f},
        {"at another level of detail the throttle ramps through zero",
         [](CRoadWarrior& c) {
             c.throttle = -0.8f;
             c.forward = true;
         },
         0.05f, 1, -0.7f, 0.0f, 100.0f},
        {"reverse ramps down to -1", [](CRoadWarrior& c) { c.reverse = true; }, 1.0f, 0, -1.0f, 0.0f, 100.0f},
        {"stop at another level of detail brakes a car driving forwards to a standstill, not into reverse",
         [](CRoadWarrior& c) {
             // Three braking steps: 0.5, 0.3, 0.1, then 0 where a plain subtraction would give
             // -0.1.
             c.throttle = 0.5f;
             c.reverse = true;
         },
         0.15f, 2, 0.0f, 0.0f, 100.0f},
        {"stop held on a standing car at another level of detail backs it up as the forward pedal drives it",
         [](CRoadWarrior& c) { c.reverse = true; }, 0.25f, 1, -0.5f, 0.0f, 100.0f},
        {"both pedals decay the throttle",
         [](CRoadWarrior& c) {
             // Four steps lose 0.3, so the decay is 1.5 a second, slower than braking.
             c.throttle = 0.5f;
             c.forward = true;
             c.reverse = true;
         },
         0.2f, 0, 0.2f, 0.0f, 100.0f},
        {"a throttle inside the dead band drops to 0", [](CRoadWarrior& c) { c.throttle = 0.08f; }, 0.05f, 0, 0.0f,
         0.0f, 100.0f},
        {"an AI amount of 0.5 ramps from 0 and holds", [](CRoadWarrior& c) { c.SetSteerPositive(true, 0.5f); }, 1.0f, 0,
         0.0f, 0.5f, 100.0f},
        {"an AI amount to the left likewise", [](CRoadWarrior& c) { c.SetSteerNegative(true, 0.5f); }, 0.1f, 0, 0.0f,
         -0.3f, 100.0f},
        {"a key press jumps to 0.25 first, then ramps", [](CRoadWarrior& c) { c.SetSteerPositive(true, 1.0f); }, 0.1f,
         0, 0.0f, 0.4f, 100.0f},
        {"both steering keys centre at once",
         [](CRoadWarrior& c) {
             c.steering = 0.7f;
             c.steerLeft = true;
             c.steerRight = true;
         },
         0.05f, 0, 0.0f, 0.0f, 100.0f},
        {"turbo with forward boosts the throttle to 1.5 and spends the meter",
         [](CRoadWarrior& c) {
             // Twenty steps bring the plain throttle to 1 before the boost, and spend 2.5 of the
             // meter each.
             c.forward = true;
             c.turbo = true;
         },
         1.0f, 0, 1.5f, 0.0f, 50.0f},
        {"turbo on an empty meter does not boost",
         [](CRoadWarrior& c) {
             c.forward = true;
             c.turbo = true;
             // The meter stays at 0 while turbo and forward are held: no recharge happens that
             // could feed a flickering boost.
             c.turboLevel = 0.0f;
         },
         1.0f, 0, 1.0f, 0.0f, 0.0f},
        {"turbo never boosts a reverse throttle nor spends the meter on it",
         [](CRoadWarrior& c) {
             c.reverse = true;
             c.turbo = true;
         },
         0.5f, 0, -1.0f, 0.0f, 100.0f},
        {"turbo with forward does not boost a throttle still reversing at another level of detail",
         [](CRoadWarrior& c) {
             // Five steps of 0.1 end at -0.5, still negative, so the meter is not charged either.
             c.throttle = -1.0f;
             c.forward = true;
             c.turbo = true;
         },
         0.25f, 1, -0.5f, 0.0f, 100.0f},
        {"turbo with both pedals lets the throttle decay",
         [](CRoadWarrior& c) {
             c.throttle = 1.0f;
             c.forward = true;
             c.reverse = true;
             c.turbo = true;
         },
         0.2f, 0, 0.7f, 0.0f, 100.0f},
        {"turbo without a pedal recharges",
         [](CRoadWarrior& c) {
             c.turbo = true;
             c.turboLevel = 20.0f;
         },
         1.0f, 0, 0.0f, 0.0f, 30.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the pedals, throttle and meter left by the case before. It must precede the
        // case's own set, which it would otherwise wipe out.
        m_car.ResetControls();
        m_car.physicsState.physicsLod = c.lod;
        c.set(m_car);
        Run(c.seconds);
        EXPECT_NEAR(m_car.throttle, c.throttle, 1e-4f);
        EXPECT_NEAR(m_car.steering, c.steering, 1e-4f);
        EXPECT_NEAR(m_car.turboLevel, c.turboLevel, 1e-3f);
    }
}

TEST_F(VehicleControls, OnlyAnAliveVehicleWithAuthorityIntegratesItsControls)
{
    // The pedal stays held through both runs, each lacking one condition. With both met, half a
    // second would bring the throttle to 1, so a final 0 shows that neither run moved it.
    m_car.forward = true;
    m_car.authority = false;
    Run(0.5f);
    m_car.authority = true;
    m_car.alive = false;
    Run(0.5f);
    EXPECT_EQ(m_car.throttle, 0.0f);
}

TEST_F(VehicleControls, ResetControlsRefillsTheMeterAndKeepsSuicide)
{
    // This also takes the health to 0, and the reset must not undo either: it concerns the inputs,
    // not the car's life.
    m_car.Suicide();
    m_car.turboLevel = 3.0f;
    m_car.throttle = 0.4f;
    m_car.equipmentChanged = true;
    m_car.ResetControls();
    EXPECT_TRUE(m_car.suicide);
    EXPECT_EQ(m_car.health, 0.0f);
    EXPECT_EQ(m_car.turboLevel, 100.0f);
    EXPECT_EQ(m_car.throttle, 0.0f);
    EXPECT_FALSE(m_car.equipmentChanged);
}

}  // namespace
}  // namespace gd
