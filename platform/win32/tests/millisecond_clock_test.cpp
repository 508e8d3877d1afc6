/*
 * Checks that timeGetTime turns counts of the replaceable clock into whole milliseconds, cut to 32
 * bits, whatever the clock's frequency.
 */
#include "platform/win32/multimedia_timer.h"
#include "platform/win32/tests/fake_counter_clock.h"

#include <gtest/gtest.h>

namespace {

// A clock standing still at a count, with counts of any length.
class StoppedClock : public win32::CounterClock {
public:
    // Installs itself at once and keeps the clock it replaced for the destructor to put back, so
    // nested clocks must end in reverse order.
    StoppedClock(LONGLONG countsPerSecond, LONGLONG now) : m_frequency(countsPerSecond), m_now(now)
    {
        m_previous = win32::SetCounterClock(this);
    }
    ~StoppedClock() override { win32::SetCounterClock(m_previous); }
    StoppedClock(const StoppedClock&) = delete;
    StoppedClock& operator=(const StoppedClock&) = delete;

    bool Frequency(LONGLONG* countsPerSecond) override
    {
        *countsPerSecond = m_frequency;
        return true;
    }
    bool Counter(LONGLONG* count) override
    {
        *count = m_now;
        return true;
    }

private:
    LONGLONG m_frequency;
    LONGLONG m_now;
    win32::CounterClock* m_previous;
};

TEST(MillisecondClock, ReadsTheReplaceableClockInWholeMilliseconds)
{
    win32::testing::FakeCounterClock clock;
    const DWORD start = timeGetTime();
    EXPECT_EQ(start, static_cast<DWORD>(clock.Now()));
    clock.Advance(750);
    EXPECT_EQ(timeGetTime() - start, 750u);
}

TEST(MillisecondClock, LongRunsWrapAtTwoToTheThirtyTwoWithoutOverflow)
{
    {
        // 2^32 + 5 milliseconds and 999 microseconds.
        StoppedClock clock(1000000, (4294967296LL + 5) * 1000 + 999);
        // 4294967301 milliseconds wrap to 5, and the 999 microseconds are cut off, not rounded up.
        EXPECT_EQ(timeGetTime(), 5u);
    }
    {
        // 200 days in nanoseconds: the count times 1000 does not fit 64 bits.
        constexpr LONGLONG kMilliseconds = 200LL * 86400 * 1000;
        // The count is about 1.7 * 10^16; a thousand times that passes the signed limit of about
        // 9.2 * 10^18.
        StoppedClock clock(1000000000, kMilliseconds * 1000000 + 999999);
        // 17280000000 milliseconds pass 2^32 four times and leave 100130816.
        EXPECT_EQ(timeGetTime(), static_cast<DWORD>(kMilliseconds));
    }
}

}  // namespace
