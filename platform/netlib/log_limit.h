#pragma once

#include <cstdint>
#include <string>
#include <unordered_set>

// A line of the debugger output that may come many times a second, from a peer or from anywhere (a
// refused message, a dropped packet or datagram): the first is written at once, the rest at most once
// an interval, each line with how many came since the line before it and, when they came from more
// than one source, from how many, so that the log grows by at most a line an interval whatever arrives,
// and every event is counted in some line. What an interval holds back is written by the next event or
// Flush after the interval, or when the limit ends.
namespace netlib {

class LogLimit {
public:
    // counted names what the count of a line counts ("refused", "dropped").
    explicit LogLimit(std::string counted, uint32_t intervalMilliseconds = 1000);
    ~LogLimit();
    LogLimit(const LogLimit&) = delete;
    LogLimit& operator=(const LogLimit&) = delete;

    // count events at the time now (milliseconds of any clock that moves on), the last of them said by
    // line (without its newline), from the source (any number that tells one sender from another).
    void Note(uint32_t now, const std::string& line, unsigned count = 1, uint64_t source = 0);
    // Writes what is held once the interval since the last line is over.
    void Flush(uint32_t now);

private:
    void Write(uint32_t now);

    std::string m_counted;
    uint32_t m_interval;
    bool m_written = false;  // a line was written, at m_writtenAt
    uint32_t m_writtenAt = 0;
    unsigned m_held = 0;  // events since the last line
    std::string m_line;   // the last of them
    // The sources of those events, up to kMostSourcesCounted of them: a flood from spoofed addresses
    // holds no more.
    static constexpr size_t kMostSourcesCounted = 1024;
    std::unordered_set<uint64_t> m_sources;
};

}  // namespace netlib
