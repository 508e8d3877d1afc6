#pragma once

#include "base/timer.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace gd {

// One named section: its own time (nested sections taken out) and its share of recent frames.
struct SProfileSection {
    std::string strName;
    float fChildTime = 0.0f;  // nested sections closed since this one was last opened
    float fFrameTime = 0.0f;  // own time in the current frame
    float fTotalTime = 0.0f;  // own time over all accounted frames
    std::int32_t iCalls = 0;
    // Absolute clock readings grow with the machine's uptime; a float of them would lose the
    // milliseconds after a few days, so the opening time stays in double.
    double fStartTime = 0.0;
    std::deque<float> lstHistory;  // shares of the last frames, oldest first
};

// Prints one line of the report at a text column and row with alignment flags.
using ProfilerLinePrinter = void (*)(const char* text, std::int32_t column, std::int32_t row, std::int32_t flags);

// Installs the printer the report goes through and returns the previous one; until one is installed
// (the shell's text printer with the game's charset) the report prints nothing.
ProfilerLinePrinter SetProfilerLinePrinter(ProfilerLinePrinter printer);
// Prints one line through the installed printer, nothing without one: the game's other debug text
// (the frame rate, the network statistics) goes the report's way.
void PrintReportLine(const char* text, std::int32_t column, std::int32_t row, std::int32_t flags);

// Measures how each frame's time divides among named, nested sections of code. BeginFrame closes
// the frame-long section "Misc", so whatever no other section covers counts there.
class CProfiler {
public:
    static constexpr std::int32_t kHistoryLength = 120;

    explicit CProfiler(const CTimer& timer = GetTimer()) : m_timer(timer) {}

    CProfiler(const CProfiler&) = delete;
    CProfiler& operator=(const CProfiler&) = delete;

    // Opens the section, creating it on first use (which hides the report until it is switched on).
    void Start(const std::string& name);
    // Closes the innermost open section when it has this name; anything else is ignored.
    void End(const std::string& name);
    // Closes "Misc", accounts the frame and opens "Misc" again. Sections a caller left open are dropped.
    void BeginFrame();
    // The table of shares and milliseconds when shown; each line printed takes *row and increments it.
    void DrawReport(std::int32_t* row) const;
    // Forgets every section (a level load starts fresh statistics).
    void Reset();

    // Each is 0 for a name without a section.
    float GetTotalTime(const std::string& name) const;
    std::int32_t GetCallCount(const std::string& name) const;
    float GetAverageTime(const std::string& name) const;
    float GetAverageShare(const std::string& name) const;

    bool bShowReport = false;

private:
    SProfileSection* Find(const std::string& name) const;
    void AccountFrame();

    const CTimer& m_timer;
    std::map<std::string, std::unique_ptr<SProfileSection>> m_mapSections;
    std::vector<SProfileSection*> m_vecSections;  // creation order: the report order
    std::vector<SProfileSection*> m_lstOpen;      // innermost last
    float m_fFrameTotal = 0.0f;
};

// The program-wide profiler, on the program's clock.
CProfiler& GetProfiler();

// Keeps a section of the program's profiler open for a scope, so that every section closes before the
// next opens.
class CProfileSection {
public:
    explicit CProfileSection(const char* name) : m_name(name) { GetProfiler().Start(m_name); }
    ~CProfileSection() { GetProfiler().End(m_name); }
    CProfileSection(const CProfileSection&) = delete;
    CProfileSection& operator=(const CProfileSection&) = delete;

private:
    std::string m_name;
};

}  // namespace gd
