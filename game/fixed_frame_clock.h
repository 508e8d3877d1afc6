#pragma once

#include "platform/win32/performance_counter.h"

#include <cstdint>

// The clock of a run played at full speed on frames of fixed length: the high-resolution counter moves
// on only when a frame is played, by that frame's length, so the game's timer gives each frame exactly
// its length whatever the machine's speed; the script triggers' calendar clock counts the seconds
// played from the moment it was installed. Installing it replaces both clocks, destroying it restores
// the system's.
namespace gd {

class CFixedFrameClock : public win32::CounterClock {
public:
    static constexpr std::int64_t kCountsPerSecond = 1000000000;

    CFixedFrameClock();
    ~CFixedFrameClock() override;
    CFixedFrameClock(const CFixedFrameClock&) = delete;
    CFixedFrameClock& operator=(const CFixedFrameClock&) = delete;

    bool Frequency(LONGLONG* countsPerSecond) override;
    bool Counter(LONGLONG* count) override;

    // Moves the counter on by one frame of the given length.
    void Advance(double seconds);
    // The seconds played since the clock was installed.
    double PlayedSeconds() const;

private:
    static std::int64_t CalendarSeconds();

    std::int64_t m_iStartCount = 0;  // the system counter's reading when installed: no jump backwards
    std::int64_t m_iPlayedCount = 0;
    std::int64_t m_iStartCalendar = 0;
};

}  // namespace gd
