#pragma once

#include "platform/win32/performance_counter.h"

// A counter clock for tests, counting milliseconds: time moves only when the test moves it, or by a
// fixed step on every reading (so that code waiting on the clock makes progress).
namespace win32::testing {

class FakeCounterClock : public CounterClock {
public:
    explicit FakeCounterClock(LONGLONG stepPerReading = 0) : m_step(stepPerReading)
    {
        m_previous = SetCounterClock(this);
    }
    ~FakeCounterClock() override { SetCounterClock(m_previous); }
    FakeCounterClock(const FakeCounterClock&) = delete;
    FakeCounterClock& operator=(const FakeCounterClock&) = delete;

    void Advance(LONGLONG milliseconds) { m_now += milliseconds; }
    LONGLONG Now() const { return m_now; }

    bool Frequency(LONGLONG* countsPerSecond) override
    {
        *countsPerSecond = 1000;
        return true;
    }
    bool Counter(LONGLONG* count) override
    {
        m_now += m_step;
        *count = m_now;
        return true;
    }

private:
    LONGLONG m_now = 1000;
    LONGLONG m_step;
    CounterClock* m_previous;
};

}  // namespace win32::testing
