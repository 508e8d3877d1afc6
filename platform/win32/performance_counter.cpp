/*
 * Answers both counter calls through one replaceable clock, by default the monotonic one in
 * nanoseconds.
 */
#include "platform/win32/performance_counter.h"

#include <time.h>

namespace win32 {
namespace {

class MonotonicClock : public CounterClock {
public:
    bool Frequency(LONGLONG* countsPerSecond) override
    {
        *countsPerSecond = 1000000000;
        return true;
    }
    bool Counter(LONGLONG* count) override
    {
        timespec now{};
        // Seconds and nanoseconds join into one count: 2 s and 5 ns give 2000000005.
        if (clock_gettime(CLOCK_MONOTONIC, &now) != 0) {
            return false;
        }
        *count = static_cast<LONGLONG>(now.tv_sec) * 1000000000 + now.tv_nsec;
        return true;
    }
};

MonotonicClock g_monotonic;
CounterClock* g_clock = &g_monotonic;

}  // namespace

// The clock is not owned and must outlive its use. The default is reported as null, so passing the
// result back in restores the earlier state.
CounterClock* SetCounterClock(CounterClock* clock)
{
    CounterClock* previous = g_clock;
    g_clock = clock ? clock : &g_monotonic;
    return previous == &g_monotonic ? nullptr : previous;
}

}  // namespace win32

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency)
{
    return frequency && win32::g_clock->Frequency(&frequency->QuadPart) ? TRUE : FALSE;
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* count)
{
    return count && win32::g_clock->Counter(&count->QuadPart) ? TRUE : FALSE;
}
