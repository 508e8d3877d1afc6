/*
 * Note adds events to a held count and keeps the newest line; Flush has Write put them out as one
 * line when it is due, and Write starts the count and the sources afresh. Time comes from the
 * caller alone, and nothing here locks, so threads that share a limit need a lock of their own.
 */
#include "platform/netlib/log_limit.h"

#include "platform/win32/message_box.h"

#include <utility>

namespace netlib {

LogLimit::LogLimit(std::string counted, uint32_t intervalMilliseconds)
    : m_counted(std::move(counted)), m_interval(intervalMilliseconds)
{
}

LogLimit::~LogLimit()
{
    if (m_held > 0) {
        Write(m_writtenAt);
    }
}

void LogLimit::Note(uint32_t now, const std::string& line, unsigned count, uint64_t source)
{
    if (count == 0) {
        return;
    }
    // An unsigned sum that wraps comes out smaller than m_held; the count then stays at its
    // maximum.
    m_held = m_held + count < m_held ? ~0u : m_held + count;
    m_line = line;
    if (m_sources.size() < kMostSourcesCounted) {
        m_sources.insert(source);
    }
    Flush(now);
}

void LogLimit::Flush(uint32_t now)
{
    // Unsigned differences: a clock that wraps round still moves on.
    if (m_held > 0 && (!m_written || now - m_writtenAt >= m_interval)) {
        Write(now);
    }
}

void LogLimit::Write(uint32_t now)
{
    std::string sources;
    // Note stops adding at the cap, so a full set gives only a lower bound.
    if (m_sources.size() >= kMostSourcesCounted) {
        sources = ", from " + std::to_string(kMostSourcesCounted) + " sources or more";
    } else if (m_sources.size() > 1) {
        sources = ", from " + std::to_string(m_sources.size()) + " sources";
    }
    OutputDebugStringA((m_line + " (" + std::to_string(m_held) + " " + m_counted + sources + ")\n").c_str());
    m_written = true;
    m_writtenAt = now;
    m_held = 0;
    m_sources.clear();
}

}  // namespace netlib
