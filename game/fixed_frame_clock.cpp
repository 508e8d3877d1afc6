/*
 * Replaces the performance counter and the calendar clock with readings worked out from one count
 * of played nanoseconds, which only Advance moves. Just one such clock may exist at a time,
 * because the hooks and the installed pointer are process-wide and the destructor clears them all.
 */
#include "game/fixed_frame_clock.h"

#include "world/wall_clock.h"

#include <cmath>

namespace gd {
namespace {

// The calendar clock is a plain function: it asks the one installed frame clock.
const CFixedFrameClock* g_installed = nullptr;

}  // namespace

CFixedFrameClock::CFixedFrameClock() : m_iStartCalendar(WallClockSeconds())
{
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    m_iStartCount = now.QuadPart;
    win32::SetCounterClock(this);
    g_installed = this;
    SetWallClock(&CalendarSeconds);
}

CFixedFrameClock::~CFixedFrameClock()
{
    SetWallClock(nullptr);
    g_installed = nullptr;
    win32::SetCounterClock(nullptr);
}

bool CFixedFrameClock::Frequency(LONGLONG* countsPerSecond)
{
    *countsPerSecond = kCountsPerSecond;
    return true;
}

bool CFixedFrameClock::Counter(LONGLONG* count)
{
    *count = m_iStartCount + m_iPlayedCount;
    return true;
}

void CFixedFrameClock::Advance(double seconds)
{
    // Rounded to the nearest count: a frame of 1/60 second adds 16,666,667.
    m_iPlayedCount += std::llround(seconds * static_cast<double>(kCountsPerSecond));
}

double CFixedFrameClock::PlayedSeconds() const
{
    return static_cast<double>(m_iPlayedCount) / static_cast<double>(kCountsPerSecond);
}

std::int64_t CFixedFrameClock::CalendarSeconds()
{
    // The fraction is cut off: 2.9 seconds played add 2.
    return g_installed->m_iStartCalendar + static_cast<std::int64_t>(g_installed->PlayedSeconds());
}

}  // namespace gd
