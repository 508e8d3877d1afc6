#pragma once

#include <cstdint>

namespace gd {

// The program's one clock, over the high-resolution counter. Readings are seconds; an invalid
// counter makes every reading -1. Created paused; Start sets it running.
class CTimer {
public:
    CTimer();

    void Start();
    void Pause();
    // Moves a paused clock on by a tenth of a second; a running clock is left as it is.
    void Step();
    void Reset();

    // Absolute seconds of the counter; only differences mean anything.
    double GetTime() const;
    // Seconds since the previous GetElapsed (or Start, Pause, Reset).
    double GetElapsed();
    // Seconds of running time since the first Start, paused intervals left out.
    double GetRunTime() const;

    bool IsPaused() const { return m_bPaused; }
    bool IsValid() const { return m_bValid; }

private:
    std::int64_t CurrentReading() const;
    static std::int64_t LiveCounter();

    bool m_bValid = false;
    bool m_bPaused = true;
    std::int64_t m_iFrequency = 0;
    std::int64_t m_iFrozenCount = 0;
    std::int64_t m_iLastCount = 0;
    std::int64_t m_iStartCount = 0;
};

// The program-wide instance.
CTimer& GetTimer();

}  // namespace gd
