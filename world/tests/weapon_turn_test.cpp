/*
 * Checks the turret's angle arithmetic on plain numbers in degrees, without a weapon or a world.
 */
#include "world/weapon_turn.h"

#include <gtest/gtest.h>

namespace gd {
namespace {

TEST(WeaponTurn, ClampedTurnsWrapAndHoldAtTheLimitsThatAreNotZero)
{
    // Wrapping comes before the limits, and a limit of 0 is no limit: 100 from 170 makes 270, so
    // -90; 170 from 10 makes 180, which counts as -180 and is held at -30.
    const struct {
        float step, angle, minimum, maximum, expected;
    } cases[] = {
        {10, 0, 0, 0, 10},       {190, 0, 0, 0, -170},  {-190, 0, 0, 0, 170},   {100, 170, 0, 0, -90},
        {-50, 0, -30, 0, -30},   {100, 0, -30, 0, 100}, {170, 10, -30, 0, -30}, {5, 10, 0, 12, 12},
        {-25, 10, -10, 12, -10}, {0, 200, 0, 0, -160},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "step " << c.step << " from " << c.angle << " limits " << c.minimum << " to "
                                        << c.maximum);
        float angle = c.angle;
        RotateClamped(c.step, angle, c.minimum, c.maximum);
        EXPECT_FLOAT_EQ(angle, c.expected);
    }
}

TEST(WeaponTurn, ATurnTakesAFullStepUntilTheErrorIsWithinOneAndAHalfSteps)
{
    // 50 * 2 is a step of 100, so errors up to 150 are taken whole and larger ones get 100; 0.0005
    // is small enough to be dropped.
    const struct {
        float error, expected;
    } cases[] = {{179, 100}, {120, 120}, {-179, -100}, {-150, -150}, {1, 1}, {0.0005f, 0}, {0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        EXPECT_FLOAT_EQ(TurnTowards(c.error, 50.0f, 2.0f), c.expected);
    }
}

TEST(WeaponTurn, ErrorsWrapTheShortWayRound)
{
    EXPECT_FLOAT_EQ(WrapError(270), -90);
    EXPECT_FLOAT_EQ(WrapError(-270), 90);
    EXPECT_FLOAT_EQ(WrapError(-359), 1);
    EXPECT_FLOAT_EQ(WrapError(90), 90);
}

}  // namespace
}  // namespace gd
