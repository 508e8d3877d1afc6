/*
 * Tests the frame profiler's accounting and its printed report on a clock that moves only when a
 * test advances it, so the expected times are known to the millisecond. BeginFrame both closes the
 * frame before it and opens the implicit "Misc" section, so a frame's figures can be read only
 * after the next BeginFrame. Report lines go through a replaceable printer, which the fixture
 * points at a recorder for the length of each test.
 */
#include "game/profiler.h"

#include "platform/win32/tests/fake_counter_clock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using gd::CProfiler;

struct SPrintedLine {
    std::string text;
    std::int32_t column;
    std::int32_t row;
    std::int32_t flags;
};
// Global because the printer is a plain function with no argument to carry a fixture; SetUp
// empties it so that no lines leak from one test to the next.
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
        // 864,000 s in all. Floats of that size lie 0.0625 s apart, so a 1 ms step would vanish if
        // times were subtracted as floats.
        clock.Advance(10LL * 24 * 3600 * 1000);
        g_printed.clear();
        previousPrinter = gd::SetProfilerLinePrinter(&RecordLine);
    }
    void TearDown() override { gd::SetProfilerLinePrinter(previousPrinter); }

    // Update (1 ms of its own before Input, 2 ms after) around Input (2 ms) inside a frame whose
    // "Misc" has 1 ms before and 5 ms after: 11 ms in all.
    void RunNestedFrame()
    {
        profiler.BeginFrame();
        clock.Advance(1);
        profiler.Start("Update");
        clock.Advance(1);
        profiler.Start("Input");
        clock.Advance(2);
        profiler.End("Input");
        clock.Advance(2);
        profiler.End("Update");
        clock.Advance(5);
        profiler.BeginFrame();
    }

    // Members are built in this order and destroyed in reverse: the profiler is constructed from
    // the timer, so the timer has to stand before it.
    win32::testing::FakeCounterClock clock;
    CTimer timer;
    CProfiler profiler{timer};
    gd::ProfilerLinePrinter previousPrinter = nullptr;
};

TEST_F(ProfilerTest, NestedSectionsCountOnlyTheirOwnTime)
{
    RunNestedFrame();
    // Update is open for 5 ms, and the 2 ms of Input nested in it are taken off, which leaves 3.
    EXPECT_NEAR(profiler.GetTotalTime("Update"), 0.003f, 1e-6f);
    EXPECT_NEAR(profiler.GetTotalTime("Input"), 0.002f, 1e-6f);
    EXPECT_NEAR(profiler.GetTotalTime("Misc"), 0.006f, 1e-6f);
    EXPECT_NEAR(profiler.GetAverageShare("Update"), 3.0f / 11.0f, 1e-5f);
    EXPECT_NEAR(profiler.GetAverageShare("Input"), 2.0f / 11.0f, 1e-5f);
    EXPECT_NEAR(profiler.GetAverageShare("Misc"), 6.0f / 11.0f, 1e-5f);
    EXPECT_EQ(profiler.GetCallCount("Input"), 1);
    EXPECT_EQ(profiler.GetCallCount("Nothing"), 0);
    EXPECT_EQ(profiler.GetAverageShare("Nothing"), 0.0f);

    // A second frame, all of it "Misc": shares average over both frames.
    clock.Advance(4);
    profiler.BeginFrame();
    // The mean is taken over the frames' shares, not over summed time: 6/11 and 4/4 give about
    // 0.77, where 10 ms of 15 would give 0.67.
    EXPECT_NEAR(profiler.GetAverageShare("Misc"), (6.0f / 11.0f + 1.0f) / 2.0f, 1e-5f);
    // Input did not run in the second frame, which still enters its mean as a zero share.
    EXPECT_NEAR(profiler.GetAverageShare("Input"), (2.0f / 11.0f) / 2.0f, 1e-5f);
    EXPECT_NEAR(profiler.GetAverageTime("Misc"), 0.010f / 2.0f, 1e-6f);
}

TEST_F(ProfilerTest, ReportShowsSharesAndMillisecondsInCreationOrder)
{
    RunNestedFrame();
    std::int32_t row = 3;
    profiler.DrawReport(&row);
    EXPECT_TRUE(g_printed.empty()) << "hidden until switched on";
    EXPECT_EQ(row, 3);

    profiler.bShowReport = true;
    profiler.DrawReport(&row);
    // "Misc" comes first because BeginFrame creates it before a test can start a section of its
    // own. Its 6 ms of 11 print as 54.55 percent.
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
    // The row is advanced past what was printed: it began at 3 and five lines follow.
    EXPECT_EQ(row, 8);
}

TEST_F(ProfilerTest, NewSectionsHideTheReportAndShowZeroUntilAccounted)
{
    RunNestedFrame();
    profiler.bShowReport = true;
    // A name not seen before switches the report off, so the flag has to be set again before
    // drawing.
    profiler.Start("Draw");
    EXPECT_FALSE(profiler.bShowReport);
    profiler.bShowReport = true;
    std::int32_t row = 0;
    profiler.DrawReport(&row);
    // The heading, four sections and the total; Draw, created last, stands just before the total.
    ASSERT_EQ(g_printed.size(), 6u);
    EXPECT_EQ(g_printed[4].text, " >  0.00   0.00  Draw");

    profiler.Reset();
    EXPECT_EQ(profiler.GetTotalTime("Misc"), 0.0f);
    profiler.End("Draw");  // open before the reset: nothing is open now
    profiler.bShowReport = true;
    profiler.BeginFrame();
    EXPECT_FALSE(profiler.bShowReport) << "after a reset every section is new";
}

TEST_F(ProfilerTest, MismatchedEndIsIgnoredAndTheSectionStaysOpen)
{
    profiler.BeginFrame();
    profiler.Start("A");
    profiler.Start("B");
    clock.Advance(2);
    // B is the innermost open section, so ending A here closes neither; both can still be ended in
    // the right order below.
    profiler.End("A");
    EXPECT_EQ(profiler.GetCallCount("A"), 0);
    profiler.End("B");
    profiler.End("A");
    EXPECT_EQ(profiler.GetCallCount("A"), 1);
    EXPECT_EQ(profiler.GetCallCount("B"), 1);
    profiler.End("Never opened");
    EXPECT_EQ(profiler.GetCallCount("Never opened"), 0);
}

TEST_F(ProfilerTest, SectionsLeftOpenAreDroppedWithoutAccounting)
{
    RunNestedFrame();
    profiler.Start("Update");
    profiler.Start("Input");
    profiler.Start("World Update");
    clock.Advance(7);
    // Four sections are open here, "Misc" included. All are discarded and a fresh "Misc" is
    // opened.
    profiler.BeginFrame();
    EXPECT_EQ(profiler.GetCallCount("Misc"), 1) << "the open sections were dropped, not closed";
    EXPECT_NEAR(profiler.GetTotalTime("Update"), 0.003f, 1e-6f);

    // "Misc" is the only open section now: the next frame accounts normally.
    clock.Advance(3);
    profiler.BeginFrame();
    EXPECT_EQ(profiler.GetCallCount("Misc"), 2);
    EXPECT_EQ(profiler.GetCallCount("World Update"), 0);
    EXPECT_NEAR(profiler.GetTotalTime("Misc"), 0.006f + 0.003f, 1e-6f) << "the dropped frame's 7 ms are lost";
}

TEST_F(ProfilerTest, HistoryKeepsTheNewest120Shares)
{
    profiler.BeginFrame();
    for (int frame = 0; frame < 200; ++frame) {
        // "Work" takes the whole of the first 80 frames and nothing of the last 120.
        if (frame < 80) {
            profiler.Start("Work");
            clock.Advance(1);
            profiler.End("Work");
        } else {
            clock.Advance(1);
        }
        profiler.BeginFrame();
    }
    // Exact zero is meant: were even one of the first 80 frames still in the history, its share of
    // 1 would lift the mean above it.
    EXPECT_EQ(profiler.GetAverageShare("Work"), 0.0f);
    EXPECT_EQ(profiler.GetAverageShare("Misc"), 1.0f);
}

}  // namespace
