/*
 * Turns counter readings into seconds, with pausing done by substituting a frozen count for the
 * live one. The readings share CurrentReading and differ in what they subtract: nothing, the last
 * count or the start count. Validity is checked before each division, which keeps a zero frequency
 * out of it.
 */
#include "base/timer.h"

#include "platform/win32/performance_counter.h"

namespace gd {

CTimer::CTimer()
{
    LARGE_INTEGER frequency{};
    m_bValid = QueryPerformanceFrequency(&frequency) && frequency.QuadPart > 0;
    m_iFrequency = m_bValid ? frequency.QuadPart : 0;
}

std::int64_t CTimer::LiveCounter()
{
    LARGE_INTEGER count{};
    QueryPerformanceCounter(&count);
    return count.QuadPart;
}

std::int64_t CTimer::CurrentReading() const
{
    // Zero means not frozen, so a newly made timer reads the live counter although it is paused.
    return m_iFrozenCount != 0 ? m_iFrozenCount : LiveCounter();
}

void CTimer::Start()
{
    if (!m_bValid) {
        return;
    }
    const std::int64_t live = LiveCounter();
    if (m_bPaused) {
        // Moves the origin by the gap between the frozen and the live count, which leaves the
        // pause out of the run time. On a new timer both stored counts are 0, so the origin
        // becomes the live count.
        m_iStartCount += live - m_iFrozenCount;
    }
    m_iFrozenCount = 0;
    m_iLastCount = live;
    m_bPaused = false;
}

void CTimer::Pause()
{
    if (!m_bValid || m_bPaused) {
        return;
    }
    const std::int64_t now = CurrentReading();
    m_iFrozenCount = now;
    m_iLastCount = now;
    m_bPaused = true;
}

void CTimer::Step()
{
    // A running clock reads the live counter: a frozen count set here would stop it at a tenth of a
    // second after the counter's origin, far in the past.
    if (!m_bValid || !m_bPaused) {
        return;
    }
    m_iFrozenCount += m_iFrequency / 10;
}

void CTimer::Reset()
{
    if (!m_bValid) {
        return;
    }
    const std::int64_t now = CurrentReading();
    m_iStartCount = now;
    m_iLastCount = now;
    m_iFrozenCount = 0;
    m_bPaused = false;
}

double CTimer::GetTime() const
{
    if (!m_bValid) {
        return -1.0;
    }
    return static_cast<double>(CurrentReading()) / static_cast<double>(m_iFrequency);
}

double CTimer::GetElapsed()
{
    if (!m_bValid) {
        return -1.0;
    }
    const std::int64_t now = CurrentReading();
    // The counts are subtracted as integers first, so a large absolute count costs the small
    // difference no precision.
    const double elapsed = static_cast<double>(now - m_iLastCount) / static_cast<double>(m_iFrequency);
    m_iLastCount = now;
    return elapsed;
}

double CTimer::GetRunTime() const
{
    if (!m_bValid) {
        return -1.0;
    }
    return static_cast<double>(CurrentReading() - m_iStartCount) / static_cast<double>(m_iFrequency);
}

CTimer& GetTimer()
{
    static CTimer timer;
    return timer;
}

}  // namespace gd
