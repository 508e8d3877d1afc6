/*
 * Splits the time of a frame among nested sections by keeping the open ones on a stack. Start
 * pushes a section with its opening time; End pops the innermost one, books its own time and
 * passes the whole duration up to the section around it. BeginFrame marks the frame boundary: it
 * closes "Misc", turns own times into shares of the frame and opens "Misc" again. DrawReport
 * averages those shares, so the frame still being measured does not show in it.
 */
#include "base/profiler.h"

#include <cstdio>
#include <numeric>

namespace gd {
namespace {

const char* const kMiscSection = "Misc";
constexpr std::int32_t kReportColumn = 0;
constexpr std::int32_t kReportFlags = 5;  // one character cell in from the left and the top
constexpr std::size_t kLineSize = 256;

ProfilerLinePrinter g_printer = nullptr;

float Share(const SProfileSection& section)
{
    // A section first opened in the current frame has no shares yet; without this its mean would
    // divide by zero.
    if (section.lstHistory.empty()) {
        return 0.0f;
    }
    const float sum = std::accumulate(section.lstHistory.begin(), section.lstHistory.end(), 0.0f);
    return sum / static_cast<float>(section.lstHistory.size());
}

template <class... Args> void PrintLine(std::int32_t* row, const char* format, Args... args)
{
    char line[kLineSize];
    if constexpr (sizeof...(Args) == 0) {
        std::snprintf(line, sizeof(line), "%s", format);
    } else {
        std::snprintf(line, sizeof(line), format, args...);
    }
    PrintReportLine(line, kReportColumn, *row, kReportFlags);
    ++*row;
}

}  // namespace

void PrintReportLine(const char* text, std::int32_t column, std::int32_t row, std::int32_t flags)
{
    if (g_printer) {
        g_printer(text, column, row, flags);
    }
}

ProfilerLinePrinter SetProfilerLinePrinter(ProfilerLinePrinter printer)
{
    const ProfilerLinePrinter previous = g_printer;
    g_printer = printer;
    return previous;
}

SProfileSection* CProfiler::Find(const std::string& name) const
{
    const auto found = m_mapSections.find(name);
    return found == m_mapSections.end() ? nullptr : found->second.get();
}

void CProfiler::Start(const std::string& name)
{
    SProfileSection* section = Find(name);
    if (!section) {
        auto created = std::make_unique<SProfileSection>();
        created->strName = name;
        section = created.get();
        m_mapSections.emplace(name, std::move(created));
        m_vecSections.push_back(section);
        bShowReport = false;
    }
    section->fStartTime = m_timer.GetTime();
    m_lstOpen.push_back(section);
}

void CProfiler::End(const std::string& name)
{
    if (m_lstOpen.empty() || m_lstOpen.back()->strName != name) {
        return;
    }
    SProfileSection& section = *m_lstOpen.back();
    const float duration = static_cast<float>(m_timer.GetTime() - section.fStartTime);
    ++section.iCalls;
    // A section open for 10 ms with 4 ms of nested sections books 6 ms as its own. Its parent then
    // receives the full 10 ms as child time, since the nested 4 ms lie within it.
    section.fFrameTime = section.fFrameTime + duration - section.fChildTime;
    section.fChildTime = 0.0f;
    m_lstOpen.pop_back();
    if (!m_lstOpen.empty()) {
        m_lstOpen.back()->fChildTime += duration;
    }
}

void CProfiler::AccountFrame()
{
    m_fFrameTotal = 0.0f;
    for (const auto& entry : m_mapSections) {
        m_fFrameTotal += entry.second->fFrameTime;
        entry.second->fTotalTime += entry.second->fFrameTime;
    }
    // A frame without measured time has no shares: returning here avoids dividing by zero and
    // leaves the histories as they were.
    if (m_fFrameTotal == 0.0f) {
        return;
    }
    for (const auto& entry : m_mapSections) {
        SProfileSection& section = *entry.second;
        section.lstHistory.push_back(section.fFrameTime / m_fFrameTotal);
        if (section.lstHistory.size() > static_cast<std::size_t>(kHistoryLength)) {
            section.lstHistory.pop_front();
        }
        section.fFrameTime = 0.0f;
    }
}

void CProfiler::BeginFrame()
{
    if (m_lstOpen.empty()) {
        m_fFrameTotal = 0.0f;
    } else if (m_lstOpen.size() == 1) {
        End(kMiscSection);
        AccountFrame();
    } else {
        // The frame is not accounted in this case; own times already booked stay in fFrameTime and
        // count in the next frame that is.
        m_lstOpen.clear();
    }
    Start(kMiscSection);
}

void CProfiler::DrawReport(std::int32_t* row) const
{
    if (!bShowReport) {
        return;
    }
    PrintLine(row, "CPU Percent:");
    for (const SProfileSection* section : m_vecSections) {
        const float share = Share(*section);
        // The share is a mean over up to 120 frames, the total that of the latest one: 0.25 of
        // 0.016 s prints as 25.00 and 4.00.
        const float milliseconds = share * m_fFrameTotal * 1000.0f;
        PrintLine(row, " > %5.2f  %5.2f  %s", static_cast<double>(share * 100.0f), static_cast<double>(milliseconds),
                  section->strName.c_str());
    }
    PrintLine(row, "          %5.2f  Total (ms)", static_cast<double>(m_fFrameTotal * 1000.0f));
}

void CProfiler::Reset()
{
    // Both vectors point to sections the map owns, so the three are emptied together; an End still
    // due finds nothing open and is ignored.
    m_lstOpen.clear();
    m_vecSections.clear();
    m_mapSections.clear();
}

float CProfiler::GetTotalTime(const std::string& name) const
{
    const SProfileSection* section = Find(name);
    return section ? section->fTotalTime : 0.0f;
}

std::int32_t CProfiler::GetCallCount(const std::string& name) const
{
    const SProfileSection* section = Find(name);
    return section ? section->iCalls : 0;
}

float CProfiler::GetAverageTime(const std::string& name) const
{
    const SProfileSection* section = Find(name);
    if (!section || section->iCalls == 0) {
        return 0.0f;
    }
    // iCalls rises at End but fTotalTime only when a frame is accounted, so the average can read
    // low in mid-frame.
    return section->fTotalTime / static_cast<float>(section->iCalls);
}

float CProfiler::GetAverageShare(const std::string& name) const
{
    const SProfileSection* section = Find(name);
    return section ? Share(*section) : 0.0f;
}

CProfiler& GetProfiler()
{
    static CProfiler profiler;
    return profiler;
}

}  // namespace gd
