#pragma once

#include "platform/win32/performance_counter.h"

#include <cmath>

namespace gd {

// The counter at a chosen number of seconds, at the monotonic clock's rate: the game's timer reads the
// rate once for the whole test program, so a test clock at any other rate would skew every later test's
// time.
class CManualClock : public win32::CounterClock {
public:
    CManualClock() : m_previous(win32::SetCounterClock(this)) {}
    ~CManualClock() override { win32::SetCounterClock(m_previous); }
    CManualClock(const CManualClock&) = delete;
    CManualClock& operator=(const CManualClock&) = delete;

    bool Frequency(LONGLONG* countsPerSecond) override
    {
        *countsPerSecond = kRate;
        return true;
    }
    bool Counter(LONGLONG* count) override
    {
        *count = static_cast<LONGLONG>(std::llround(seconds * static_cast<double>(kRate)));
        return true;
    }

    double seconds = 1000.0;

private:
    static constexpr LONGLONG kRate = 1000000000;
    win32::CounterClock* m_previous;
};

}  // namespace gd
