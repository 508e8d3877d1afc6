#include "game/stand_window.h"

namespace gd {

double CStandWindow::See(double time, float x, float z)
{
    const std::uint64_t index = m_nextIndex++;
    m_times.push_back(time);
    Push(m_lowX, index, x, false);
    Push(m_highX, index, x, true);
    Push(m_lowZ, index, z, false);
    Push(m_highZ, index, z, true);
    // A single position always fits, so this ends with the new one at the latest.
    while (!Fits()) {
        DropOldest();
    }
    return m_times.back() - m_times.front();
}

void CStandWindow::Clear()
{
    m_times.clear();
    m_firstIndex = m_nextIndex;
    m_lowX.clear();
    m_highX.clear();
    m_lowZ.clear();
    m_highZ.clear();
}

void CStandWindow::Push(std::deque<SExtreme>& extremes, std::uint64_t index, float value, bool highest)
{
    // A value older than the new one and no more extreme can never be the stretch's extreme again.
    while (!extremes.empty() && (highest ? extremes.back().value <= value : extremes.back().value >= value)) {
        extremes.pop_back();
    }
    extremes.push_back({index, value});
}

bool CStandWindow::Fits() const
{
    const float width = m_highX.front().value - m_lowX.front().value;
    const float depth = m_highZ.front().value - m_lowZ.front().value;
    const float diameter = 2.0f * m_fReach;
    return width * width + depth * depth <= diameter * diameter;
}

void CStandWindow::DropOldest()
{
    m_times.pop_front();
    ++m_firstIndex;
    for (std::deque<SExtreme>* extremes : {&m_lowX, &m_highX, &m_lowZ, &m_highZ}) {
        if (extremes->front().index < m_firstIndex) {
            extremes->pop_front();
        }
    }
}

}  // namespace gd
