#pragma once

#include "platform/win32/win32_types.h"

// The high-resolution counter. It reads CLOCK_MONOTONIC unless a test installs a clock of its own.
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);
BOOL QueryPerformanceCounter(LARGE_INTEGER* count);

namespace win32 {

class CounterClock {
public:
    virtual ~CounterClock() = default;
    // Each returns false when the clock cannot answer (the counter then reports failure).
    virtual bool Frequency(LONGLONG* countsPerSecond) = 0;
    virtual bool Counter(LONGLONG* count) = 0;
};

// Installs the clock behind the counter and returns the previous one; null restores the monotonic clock.
CounterClock* SetCounterClock(CounterClock* clock);

}  // namespace win32
