#pragma once

#include "platform/win32/performance_counter.h"

// A counter clock for tests, counting milliseconds: time moves only when the test moves it, or by a
// fixed step on every reading (so that code waiting on the clock makes progress).
namespace win32::testing {

class FakeCounterClock : public CounterClock {
public:
    explicit FakeCounterClock(LONGLONG stepPerReading = 0) : step_(stepPerReading)
    {
        previous_ = SetCounterClock(this);
    }
    ~FakeCounterClock() override { SetCounterClock(previous_); }
    FakeCounterClock(const FakeCounterClock&) = delete;
    FakeCounterClock& operator=(const FakeCounterClock&) = delete;

    void Advance(LONGLONG milliseconds) { now_ += milliseconds; }
    LONGLONG Now() const { return now_; }

    bool Frequency(LONGLONG* countsPerSecond) override
    {
        *countsPerSecond = 1000;
        return true;
    }
    bool Counter(LONGLONG* count) override
    {
        now_ += step_;
        *count = now_;
        return true;
    }

private:
    LONGLONG now_ = 1000;
    LONGLONG step_;
    CounterClock* previous_;
};

}  // namespace win32::testing
