/*
 * Checks the clock's readings against a counter that moves only when a test advances it. The
 * fixture installs that counter before each test and restores the earlier one afterwards. Each
 * test makes its own timer in its body, because the constructor reads the frequency and needs the
 * fake counter in place by then.
 */
#include "base/timer.h"

#include "platform/win32/performance_counter.h"

#include <gtest/gtest.h>

namespace gd {

namespace {

// A counter the test moves by hand: 1000 counts per second.
class CFakeCounter : public win32::CounterClock {
public:
    bool Frequency(LONGLONG* countsPerSecond) override
    {
        *countsPerSecond = 1000;
        return valid;
    }
    bool Counter(LONGLONG* count) override
    {
        *count = now;
        return valid;
    }
    // Adding a half rounds to the nearest count for steps of zero or more, so a product of 15.999
    // still moves the counter by 16.
    void Advance(double seconds) { now += static_cast<LONGLONG>(seconds * 1000.0 + 0.5); }

    bool valid = true;
    // Starting at 50 s rather than 0 makes a reading taken from the counter's origin differ from
    // one taken since Start.
    LONGLONG now = 50000;
};

class TimerTest : public ::testing::Test {
protected:
    void SetUp() override { m_previous = win32::SetCounterClock(&m_counter); }
    void TearDown() override { win32::SetCounterClock(m_previous); }

    CFakeCounter m_counter;
    win32::CounterClock* m_previous = nullptr;
};

TEST_F(TimerTest, BeforeStartElapsedMeasuresFromCounterZero)
{
    CTimer timer;
    EXPECT_TRUE(timer.IsPaused());
    // A new timer has no frozen count and a last count of 0, so it reads 50,000 / 1,000.
    EXPECT_DOUBLE_EQ(timer.GetElapsed(), 50.0);
}

TEST_F(TimerTest, ElapsedMeasuresOnlySinceThePreviousCall)
{
    CTimer timer;
    timer.Start();
    m_counter.Advance(0.25);
    EXPECT_DOUBLE_EQ(timer.GetElapsed(), 0.25);
    m_counter.Advance(0.016);
    EXPECT_DOUBLE_EQ(timer.GetElapsed(), 0.016);
    EXPECT_DOUBLE_EQ(timer.GetTime(), 50.266);
}

TEST_F(TimerTest, PauseStepsAndResumeCountOnlyTheSteps)
{
    CTimer timer;
    timer.Start();
    m_counter.Advance(2.0);
    const double runBefore = timer.GetRunTime();
    EXPECT_DOUBLE_EQ(runBefore, 2.0);

    timer.Pause();
    m_counter.Advance(1.0);
    EXPECT_DOUBLE_EQ(timer.GetElapsed(), 0.0) << "a paused clock stands still";
    timer.Step();
    timer.Step();
    timer.Step();
    timer.Start();
    // Pause froze the clock at 52,000 and three steps of 100 brought it to 52,300. Start finds the
    // counter at 53,000 and moves the origin on by 700, from 50,000 to 50,700, so the run time is
    // 2.3 s.
    EXPECT_NEAR(timer.GetRunTime() - runBefore, 0.3, 1e-9);

    m_counter.Advance(0.5);
    EXPECT_DOUBLE_EQ(timer.GetElapsed(), 0.5) << "the first elapsed after resuming starts at the resume";
}

TEST_F(TimerTest, StepLeavesARunningClockOnTheCounter)
{
    CTimer timer;
    timer.Start();
    m_counter.Advance(1.0);
    timer.Step();
    EXPECT_DOUBLE_EQ(timer.GetTime(), 51.0);
    EXPECT_DOUBLE_EQ(timer.GetElapsed(), 1.0);
    m_counter.Advance(0.25);
    EXPECT_DOUBLE_EQ(timer.GetElapsed(), 0.25) << "the clock keeps running";
    EXPECT_FALSE(timer.IsPaused());
}

TEST_F(TimerTest, ResetRestartsRunTime)
{
    CTimer timer;
    timer.Start();
    m_counter.Advance(3.0);
    timer.Reset();
    m_counter.Advance(0.5);
    EXPECT_DOUBLE_EQ(timer.GetRunTime(), 0.5);
    EXPECT_FALSE(timer.IsPaused());
}

TEST_F(TimerTest, WithoutAValidCounterEveryReadingIsMinusOne)
{
    // Set before the timer is made, because validity is decided once, in the constructor.
    m_counter.valid = false;
    CTimer timer;
    timer.Start();
    EXPECT_TRUE(timer.IsPaused()) << "the mutators do nothing";
    EXPECT_EQ(timer.GetTime(), -1.0);
    EXPECT_EQ(timer.GetElapsed(), -1.0);
    EXPECT_EQ(timer.GetRunTime(), -1.0);
}

}  // namespace

}  // namespace gd
