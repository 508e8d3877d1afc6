/*
 * Drives a profiler from a hand-moved clock, so the times it should book are known to the
 * millisecond. Sections open and close by name between BeginFrame calls; each BeginFrame ends the
 * running frame and opens the next, with "Misc" as its outermost section. The fixture swaps in a
 * printer that stores report lines in a global list, and puts the earlier printer back afterwards.
 * The tests then read back totals, shares, call counts and the stored lines.
 */
#include "base/profiler.h"

#include "platform/win32/tests/fake_counter_clock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gd {

namespace {

struct SPrintedLine {
    std::string text;
    std::int32_t column;
    std::int32_t row;
    std::int32_t flags;
};
// Global because RecordLine is handed over as a plain function and has no object to write to.
// SetUp empties it, so lines from one test do not reach the next.
std::vector<SPrintedLine> g_printed;

void RecordLine(const char* text, std::int32_t column, std::int32_t row, std::int32_t flags)
{
    g_printed.push_back({text, column, row, flags});
}

// A profiler on a millisecond clock that has been running for ten days, far enough from zero that a
// 32-bit float of the absolute time could no longer tell milliseconds apart.
class ProfilerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // 864,000,000 ms is 864,000 s, where neighbouring 32-bit floats lie 0.0625 s apart.
        m_clock.Advance(10LL * 24 * 3600 * 1000);
        g_printed.clear();
        m_previousPrinter = SetProfilerLinePrinter(&RecordLine);
    }
    void TearDown() override { SetProfilerLinePrinter(m_previousPrinter); }

    // Update (1 ms of its own before Input, 2 ms after) around Input (2 ms) inside a frame whose
    // "Misc" has 1 ms before and 5 ms after: 11 ms in all.
    void RunNestedFrame()
    {
        m_profiler.BeginFrame();
        m_clock.Advance(1);
        m_profiler.Start("Update");
        m_clock.Advance(1);
        m_profiler.Start("Input");
        m_clock.Advance(2);
        m_profiler.End("Input");
        m_clock.Advance(2);
        m_profiler.End("Update");
        m_clock.Advance(5);
        m_profiler.BeginFrame();
    }

    // Declared before the timer, whose constructor already asks the counter for its frequency.
    // Members are destroyed in reverse order, so the clock also outlives the timer and the
    // profiler.
    win32::testing::FakeCounterClock m_clock;
    CTimer m_timer;
    CProfiler m_profiler{m_timer};
    ProfilerLinePrinter m_previousPrinter = nullptr;
};

TEST_F(ProfilerTest, NestedSectionsCountOnlyTheirOwnTime)
{
    RunNestedFrame();
    // "Update" is open for 5 ms, but "Input" takes 2 of them, which leaves 3. "Misc" is open for
    // all 11 ms less the 5 under "Update", which leaves 6.
    EXPECT_NEAR(m_profiler.GetTotalTime("Update"), 0.003f, 1e-6f);
    EXPECT_NEAR(m_profiler.GetTotalTime("Input"), 0.002f, 1e-6f);
    EXPECT_NEAR(m_profiler.GetTotalTime("Misc"), 0.006f, 1e-6f);
    EXPECT_NEAR(m_profiler.GetAverageShare("Update"), 3.0f / 11.0f, 1e-5f);
    EXPECT_NEAR(m_profiler.GetAverageShare("Input"), 2.0f / 11.0f, 1e-5f);
    EXPECT_NEAR(m_profiler.GetAverageShare("Misc"), 6.0f / 11.0f, 1e-5f);
    EXPECT_EQ(m_profiler.GetCallCount("Input"), 1);
    EXPECT_EQ(m_profiler.GetCallCount("Nothing"), 0);
    EXPECT_EQ(m_profiler.GetAverageShare("Nothing"), 0.0f);

    // A second frame, all of it "Misc": shares average over both frames.
    m_clock.Advance(4);
    // This frame lasts 4 ms, so "Misc" has a share of 1 and "Input" a share of 0. Over two frames
    // "Misc" averages (6/11 + 1) / 2 and (6 + 4) / 2 = 5 ms.
    m_profiler.BeginFrame();
    EXPECT_NEAR(m_profiler.GetAverageShare("Misc"), (6.0f / 11.0f + 1.0f) / 2.0f, 1e-5f);
    EXPECT_NEAR(m_profiler.GetAverageShare("Input"), (2.0f / 11.0f) / 2.0f, 1e-5f);
    EXPECT_NEAR(m_profiler.GetAverageTime("Misc"), 0.010f / 2.0f, 1e-6f);
}

TEST_F(ProfilerTest, ReportShowsSharesAndMillisecondsInCreationOrder)
{
    RunNestedFrame();
    std::int32_t row = 3;
    m_profiler.DrawReport(&row);
    EXPECT_TRUE(g_printed.empty()) << "hidden until switched on";
    EXPECT_EQ(row, 3);

    m_profiler.bShowReport = true;
    m_profiler.DrawReport(&row);
    // The percentages are 6, 3 and 2 parts of 11. "Misc" leads because BeginFrame opens it before
    // the test starts any other section.
    const std::vector<std::string> expected = {
        "CPU Percent:",           " > 54.55   6.00  Misc",       " > 27.27   3.00  Update",
        " > 18.18   2.00  Input", "          11.00  Total (ms)",
    };
    ASSERT_EQ(g_printed.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(g_printed[i].text, expected[i]);
        EXPECT_EQ(g_printed[i].row, 3 + static_cast<std::int32_t>(i));
        EXPECT_EQ(g_printed[i].column, 0);
        EXPECT_EQ(g_printed[i].flags, 5);
    }
    // The five lines used rows 3 to 7, and the caller's variable is left at the next free row.
    EXPECT_EQ(row, 8);
}

TEST_F(ProfilerTest, NewSectionsHideTheReportAndShowZeroUntilAccounted)
{
    RunNestedFrame();
    m_profiler.bShowReport = true;
    // Opening a name not seen before switches the report off, so the test has to switch it on
    // again before drawing.
    m_profiler.Start("Draw");
    EXPECT_FALSE(m_profiler.bShowReport);
    m_profiler.bShowReport = true;
    std::int32_t row = 0;
    m_profiler.DrawReport(&row);
    // A heading, four sections and the total make six lines, so "Draw", created last, stands at
    // index 4. It shows zero because its frame has not ended yet.
    ASSERT_EQ(g_printed.size(), 6u);
    EXPECT_EQ(g_printed[4].text, " >  0.00   0.00  Draw");

    m_profiler.Reset();
    EXPECT_EQ(m_profiler.GetTotalTime("Misc"), 0.0f);
    m_profiler.End("Draw");  // open before the reset: nothing is open now
    m_profiler.bShowReport = true;
    // The reset also forgot "Misc", so opening it here creates a new section and hides the report.
    m_profiler.BeginFrame();
    EXPECT_FALSE(m_profiler.bShowReport) << "after a reset every section is new";
}

TEST_F(ProfilerTest, MismatchedEndIsIgnoredAndTheSectionStaysOpen)
{
    m_profiler.BeginFrame();
    m_profiler.Start("A");
    m_profiler.Start("B");
    m_clock.Advance(2);
    // Only the innermost open section can be ended, and that is "B". The call changes nothing, and
    // both sections can still be closed in the right order below.
    m_profiler.End("A");
    EXPECT_EQ(m_profiler.GetCallCount("A"), 0);
    m_profiler.End("B");
    m_profiler.End("A");
    EXPECT_EQ(m_profiler.GetCallCount("A"), 1);
    EXPECT_EQ(m_profiler.GetCallCount("B"), 1);
    m_profiler.End("Never opened");
    EXPECT_EQ(m_profiler.GetCallCount("Never opened"), 0);
}

TEST_F(ProfilerTest, SectionsLeftOpenAreDroppedWithoutAccounting)
{
    RunNestedFrame();
    // These three stay open inside "Misc", so the next BeginFrame finds a frame that was not
    // closed properly and books none of it.
    m_profiler.Start("Update");
    m_profiler.Start("Input");
    m_profiler.Start("World Update");
    m_clock.Advance(7);
    m_profiler.BeginFrame();
    EXPECT_EQ(m_profiler.GetCallCount("Misc"), 1) << "the open sections were dropped, not closed";
    EXPECT_NEAR(m_profiler.GetTotalTime("Update"), 0.003f, 1e-6f);

    // "Misc" is the only open section now: the next frame accounts normally.
    m_clock.Advance(3);
    m_profiler.BeginFrame();
    EXPECT_EQ(m_profiler.GetCallCount("Misc"), 2);
    EXPECT_EQ(m_profiler.GetCallCount("World Update"), 0);
    EXPECT_NEAR(m_profiler.GetTotalTime("Misc"), 0.006f + 0.003f, 1e-6f) << "the dropped frame's 7 ms are lost";
}

TEST_F(ProfilerTest, HistoryKeepsTheNewest120Shares)
{
    m_profiler.BeginFrame();
    // Frames 80 to 199 fill the 120 kept shares and push out the 80 in which "Work" ran. An
    // average over all 200 frames would give "Work" 0.4 and "Misc" 0.6 instead.
    for (int frame = 0; frame < 200; ++frame) {
        // "Work" takes the whole of the first 80 frames and nothing of the last 120.
        if (frame < 80) {
            m_profiler.Start("Work");
            m_clock.Advance(1);
            m_profiler.End("Work");
        } else {
            m_clock.Advance(1);
        }
        m_profiler.BeginFrame();
    }
    EXPECT_EQ(m_profiler.GetAverageShare("Work"), 0.0f);
    EXPECT_EQ(m_profiler.GetAverageShare("Misc"), 1.0f);
}

}  // namespace

}  // namespace gd
