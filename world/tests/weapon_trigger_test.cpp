/*
 * Steps a weapon trigger frame by frame and checks when its shots fall. TriggerRun calls Tick and
 * then FireStep while the trigger is held, and Tick alone while it is released, keeping its own
 * clock and frame count across calls. The tests compare the recorded shot times with the warm-up,
 * burst length and shot interval, given in that order in the braces.
 */
#include "world/weapon_trigger.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace gd {
namespace {

constexpr float kDt = 1.0f / 60.0f;

// Frames at 60 Hz with the trigger held or released, every other frame a physics step: the times of
// the shots.
class TriggerRun {
public:
    explicit TriggerRun(SWeaponTiming timing) : m_timing(timing) {}

    std::vector<float> Hold(float seconds)
    {
        std::vector<float> shots;
        // Adding 0.5 before the cut rounds to the nearest frame count, so 0.3 s gives 18 frames
        // even if the division lands just below.
        for (int frame = 0; frame < static_cast<int>(seconds / kDt + 0.5f); ++frame) {
            const bool stepped = (m_frame++ % 2) == 1;
            m_trigger.Tick(kDt);
            m_time += kDt;
            if (m_trigger.FireStep(kDt, stepped, m_timing)) {
                EXPECT_FALSE(stepped) << "a shot on a stepping frame at " << m_time;
                shots.push_back(m_time);
            }
        }
        return shots;
    }

    void Release(float seconds)
    {
        for (int frame = 0; frame < static_cast<int>(seconds / kDt + 0.5f); ++frame) {
            // Counting released frames too keeps the alternation of stepping and other frames
            // unbroken for the next Hold.
            ++m_frame;
            m_trigger.Tick(kDt);
            m_time += kDt;
        }
    }

    float Now() const { return m_time; }
    const SWeaponTrigger& Trigger() const { return m_trigger; }

private:
    SWeaponTiming m_timing;
    SWeaponTrigger m_trigger;
    float m_time = 0.0f;
    int m_frame = 0;
};

TEST(WeaponTrigger, AWarmUpThenShotsAtTheRateForTheBurstThenANewWarmUp)
{
    TriggerRun run({0.5f, 2.0f, 0.1f});
    const std::vector<float> shots = run.Hold(4.0f);
    ASSERT_GE(shots.size(), 20u);
    EXPECT_GE(shots.front(), 0.5f);
    EXPECT_LT(shots.front(), 0.5f + 3 * kDt);
    std::size_t firstBurst = 0;
    // Shots in a burst lie about 0.1 s apart, so the first gap of 0.2 s or more ends it, and
    // firstBurst is then the index of its last shot. After a warm-up of 0.5 s the burst runs from
    // 0.5 to 2.5 s, and the next may start at 3.0 s.
    while (firstBurst + 1 < shots.size() && shots[firstBurst + 1] - shots[firstBurst] < 0.2f) {
        ++firstBurst;
    }
    for (std::size_t i = 1; i <= firstBurst; ++i) {
        const float gap = shots[i] - shots[i - 1];
        EXPECT_GE(gap, 0.1f - 1e-4f);
        EXPECT_LE(gap, 0.1f + 2 * kDt + 1e-4f);
    }
    EXPECT_GT(shots[firstBurst], 2.5f - 0.2f) << "the burst lasts its two seconds";
    EXPECT_LE(shots[firstBurst], 2.5f + 1e-4f);
    ASSERT_GT(shots.size(), firstBurst + 1) << "a second burst after a new warm-up";
    EXPECT_GE(shots[firstBurst + 1], 3.0f - 1e-4f);
    EXPECT_LT(shots[firstBurst + 1], 3.0f + 3 * kDt);
}

TEST(WeaponTrigger, ABurstLengthOfZeroFiresForAsLongAsTheTriggerIsHeld)
{
    TriggerRun run({0.5f, 0.0f, 0.1f});
    const std::vector<float> shots = run.Hold(10.0f);
    ASSERT_FALSE(shots.empty());
    EXPECT_GT(shots.back(), 10.0f - 0.2f);
    for (std::size_t i = 1; i < shots.size(); ++i) {
        EXPECT_LE(shots[i] - shots[i - 1], 0.1f + 2 * kDt + 1e-4f);
    }
}

TEST(WeaponTrigger, OnlyAReleaseOfMoreThanATenthOfASecondStartsANewBurst)
{
    TriggerRun shortBreak({0.5f, 0.0f, 0.1f});
    shortBreak.Hold(1.0f);
    // 0.05 s is 3 frames and the later 0.15 s is 9, on either side of the 0.1 s limit.
    shortBreak.Release(0.05f);
    const float resumed = shortBreak.Now();
    std::vector<float> shots = shortBreak.Hold(0.3f);
    ASSERT_FALSE(shots.empty());
    EXPECT_LT(shots.front() - resumed, 0.1f + 2 * kDt) << "the burst goes on";

    TriggerRun longBreak({0.5f, 0.0f, 0.1f});
    longBreak.Hold(1.0f);
    longBreak.Release(0.15f);
    const float restarted = longBreak.Now();
    shots = longBreak.Hold(1.0f);
    ASSERT_FALSE(shots.empty());
    EXPECT_GE(shots.front() - restarted, 0.5f - 1e-4f) << "warms up again";
}

TEST(WeaponTrigger, ARateOfFireOfZeroOrAPhysicsStepEveryFrameNeverShoots)
{
    // A rate of zero is given as an infinite interval between shots: the trigger counts as firing,
    // yet no shot falls due.
    TriggerRun never({0.0f, 0.0f, std::numeric_limits<float>::infinity()});
    EXPECT_TRUE(never.Hold(5.0f).empty());
    EXPECT_TRUE(never.Trigger().firingNow);

    SWeaponTrigger trigger;
    for (int frame = 0; frame < 300; ++frame) {
        trigger.Tick(kDt);
        EXPECT_FALSE(trigger.FireStep(kDt, true, {0.0f, 0.0f, 0.1f}));
    }
}

}  // namespace
}  // namespace gd
