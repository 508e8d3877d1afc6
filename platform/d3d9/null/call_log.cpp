/*
 * Keeps a bounded history of calls in arrival order and answers queries by scanning all of it and
 * comparing method names exactly, so a query costs time in proportion to the entries held.
 */
#include "platform/d3d9/null/call_log.h"

#include <algorithm>
#include <cstring>

namespace d3d9 {

std::uint64_t CallArgument(float value)
{
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

void CallLog::Add(const char* method, std::initializer_list<std::uint64_t> arguments)
{
    // The oldest entry leaves before the new one goes in, so the log never holds more than 65536
    // calls.
    if (m_calls.size() == kCapacity) {
        m_calls.pop_front();
    }
    m_calls.push_back(RecordedCall{method, arguments});
}

void CallLog::Clear()
{
    m_calls.clear();
}

std::vector<RecordedCall> CallLog::Named(const std::string& method) const
{
    std::vector<RecordedCall> named;
    std::copy_if(m_calls.begin(), m_calls.end(), std::back_inserter(named),
                 [&](const RecordedCall& call) { return call.method == method; });
    return named;
}

std::size_t CallLog::Count(const std::string& method) const
{
    return static_cast<std::size_t>(
        std::count_if(m_calls.begin(), m_calls.end(), [&](const RecordedCall& call) { return call.method == method; }));
}

}  // namespace d3d9
