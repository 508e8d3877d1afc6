/*
 * Runs the whole program through WinMain and checks which events it raises, in what order, and
 * which exit code comes back. The game's part is played by an answer function that sets the client
 * size, counts frames and by default asks to quit on the third, so that a run ends by itself. As
 * the frame loop runs inside WinMain, a test acts from within a frame or the start event, mostly
 * by posting window messages. The recording engine's log then shows whether start-up was undone
 * fully and in order, also after a failure.
 */
#include "platform/win32/command_line.h"
#include "platform/win32/tests/fake_counter_clock.h"
#include "skel/shell_engine.h"
#include "skel/shell_main.h"
#include "skel/tests/shell_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using shell_testing::Game;
using shell_testing::RecordedEvent;
using Events = std::vector<EShellEvent>;

// Answers as the game will: initialises with its own client size, runs frames, and asks to quit on
// the third frame unless the test does something else on a frame.
class ShellMainTest : public shell_testing::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        SetArguments({"skarnholm"});
        // Set after ShellTest::SetUp, which replaces the recorder and would drop this answer.
        Game().answer = [this](EShellEvent event, void* argument) { return AnswerAsGame(event, argument); };
    }

    void SetArguments(std::vector<const char*> arguments)
    {
        win32::SetCommandLineFromArguments(static_cast<int>(arguments.size()), arguments.data());
    }

    EShellResult AnswerAsGame(EShellEvent event, void* argument)
    {
        if (event == kEventInitialise) {
            // The size is written after ShellInitialise and comes back later in kEventClientSize
            // as 640 by 480 at 0, 0.
            ShellInitialise();
            GetShellState().clientWidth = 640;
            GetShellState().clientHeight = 480;
            return kShellHandled;
        }
        if (event == kEventClientSize) {
            m_clientSize = *static_cast<SShellRect*>(argument);
        }
        if (event == kEventIdleFrame) {
            ++m_frames;
            // A frame function replaces the quit on frame 3 as well, so a test that sets one must
            // end the run itself: by a quit request, a closed window or a quit message.
            if (m_onFrame) {
                m_onFrame(m_frames);
            } else if (m_frames == 3) {
                ShellDispatchEvent(kEventQuitRequest, nullptr);
            }
            return kShellHandled;
        }
        // Without m_onStart the event goes back as not handled, and the start continues with the
        // rest of kOpening.
        if (event == kEventStart && m_onStart) {
            return m_onStart();
        }
        return kShellNotHandled;
    }

    int Run() { return WinMain(GetModuleHandleA(nullptr), nullptr, nullptr, SW_SHOWDEFAULT); }

    HWND Window() const { return GetShellState().window->window; }

    int m_frames = 0;
    SShellRect m_clientSize{};
    std::function<void(int)> m_onFrame;
    std::function<EShellResult()> m_onStart;
};

// Seven events. Without arguments they follow kEventInitialise directly; early arguments come in
// between.
const Events kOpening{kEventStart,           kEventMemoryFunctions, kEventEngineInitialised,   kEventAttachPlugins,
                      kEventPluginsAttached, kEventSelectDevice,    kEventRegisterImageReaders};

// What a run logs last once the engine has opened. Tests compare it with the last six entries of
// the log and leave the earlier calls open.
const std::vector<std::string> kCloseSequence{
    "charsetBufferClose", "destroyAllTextureDictionaries", "fileSystemManagerClose", "engineStop", "engineClose",
    "engineTerm"};

Events Concat(std::initializer_list<Events> parts)
{
    Events all;
    for (const Events& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

TEST_F(ShellMainTest, WithoutArgumentsRaisesTheStartUpAndShutDownEventsInOrder)
{
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(shell_testing::EventIds(), Concat({{kEventInitialise},
                                                 kOpening,
                                                 {kEventClientSize, kEventIdleFrame, kEventIdleFrame, kEventIdleFrame,
                                                  kEventQuitRequest, kEventStop, kEventTerminate}}));
    EXPECT_EQ(m_clientSize.x, 0);
    EXPECT_EQ(m_clientSize.y, 0);
    EXPECT_EQ(m_clientSize.width, 640);
    EXPECT_EQ(m_clientSize.height, 480);
    EXPECT_FALSE(IsWindow(Window()));
    EXPECT_EQ(GetShellState().engineRunning, 0);
    const std::vector<std::string> log = m_engine.Take();
    // Checked first because end() - 6 on a shorter log would point before its beginning.
    ASSERT_GE(log.size(), kCloseSequence.size());
    EXPECT_EQ(std::vector<std::string>(log.end() - 6, log.end()), kCloseSequence);
}

TEST_F(ShellMainTest, AProgramStartedAgainInTheProcessOpensItsWindowAgain)
{
    EXPECT_EQ(Run(), 0);
    // Without this the second run would count on from 4, never meet frame 3 and so never ask to
    // quit.
    m_frames = 0;
    EXPECT_EQ(Run(), 0);
    // The recorder isn't reset between the runs, so its log holds both of them.
    const Events events = shell_testing::EventIds();
    EXPECT_EQ(std::count(events.begin(), events.end(), kEventStart), 2);
    EXPECT_EQ(std::count(events.begin(), events.end(), kEventStop), 2);
}

TEST_F(ShellMainTest, ArgumentsAreRaisedBeforeTheWindowAndAgainOnceTheEngineRuns)
{
    // The first argument is the program's own name and raises no event. The last one holds a space
    // and must still arrive as one argument.
    SetArguments({"./skarnholm", "-single", "my level.zip"});
    EXPECT_EQ(Run(), 0);
    const std::vector<RecordedEvent>& events = Game().events;
    const std::vector<RecordedEvent> expectedStart{{kEventInitialise, ""},
                                                   {kEventArgumentBeforeStart, "-single"},
                                                   {kEventArgumentBeforeStart, "my level.zip"},
                                                   {kEventStart, ""}};
    ASSERT_GE(events.size(), 16u);
    EXPECT_EQ(std::vector<RecordedEvent>(events.begin(), events.begin() + 4), expectedStart);
    const std::vector<RecordedEvent> expectedAfterOpening{{kEventArgumentAfterStart, "-single"},
                                                          {kEventFileToLoad, "-single"},
                                                          {kEventArgumentAfterStart, "my level.zip"},
                                                          {kEventFileToLoad, "my level.zip"},
                                                          {kEventClientSize, ""},
                                                          {kEventIdleFrame, ""}};
    // One kEventInitialise, two early arguments and the seven events of kOpening take the places 0
    // to 9, so the six compared here start at 10 and need at least 16 events. Each argument now
    // comes twice, as an argument and as a file to load.
    EXPECT_EQ(std::vector<RecordedEvent>(events.begin() + 10, events.begin() + 16), expectedAfterOpening);
}

TEST_F(ShellMainTest, EndingByQuitRequestGivesZeroWhateverMessageCameLast)
{
    m_onFrame = [this](int frame) {
        if (frame == 1) {
            PostMessageA(Window(), WM_ACTIVATE, WA_ACTIVE, 0);  // wParam 1
        }
    };
    // The quit request is raised while WM_ACTIVATE is being handled, so the last message the loop
    // took carries a wParam of 1. The exit code must be 0 and not that value.
    Game().answer = [this](EShellEvent event, void* argument) {
        if (event == kEventActivationChanged) {
            ShellDispatchEvent(kEventQuitRequest, nullptr);
        }
        return AnswerAsGame(event, argument);
    };
    EXPECT_EQ(Run(), 0);
    const Events ids = shell_testing::EventIds();
    EXPECT_EQ(Events(ids.end() - 4, ids.end()),
              (Events{kEventActivationChanged, kEventQuitRequest, kEventStop, kEventTerminate}));
}

TEST_F(ShellMainTest, ClosingTheWindowEndsWithZero)
{
    m_onFrame = [this](int frame) {
        if (frame == 2) {
            // Posted rather than sent, so frame 2 still runs to its end; the close is handled
            // after it and no third frame follows.
            PostMessageA(Window(), WM_CLOSE, 0, 0);
        }
    };
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(m_frames, 2);
    const Events ids = shell_testing::EventIds();
    // Closing the window goes straight from the last frame to kEventStop, with no
    // kEventQuitRequest between them.
    EXPECT_EQ(Events(ids.end() - 3, ids.end()), (Events{kEventIdleFrame, kEventStop, kEventTerminate}));
}

TEST_F(ShellMainTest, PumpingInsideAFrameAnswersTheWindowWithoutFramesAndAClosedWindowEndsTheLoopNormally)
{
    std::vector<bool> pumped;
    Events during;
    m_onFrame = [&](int) {
        PostMessageA(Window(), WM_ACTIVATE, WA_ACTIVE, 0);
        pumped.push_back(ShellPumpMessages());
        // Taken between the pumps: its last event is the activation, so the pump handled the
        // message at once and raised no idle frame after it.
        during = shell_testing::EventIds();
        PostMessageA(Window(), WM_CLOSE, 0, 0);
        pumped.push_back(ShellPumpMessages());
        // The second pump handles the close and gives false; this third one shows that the answer
        // stays false afterwards.
        pumped.push_back(ShellPumpMessages());
    };
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(m_frames, 1) << "no frame inside a frame, none after the close";
    EXPECT_EQ(pumped, (std::vector<bool>{true, false, false}));
    ASSERT_FALSE(during.empty());
    EXPECT_EQ(during.back(), kEventActivationChanged);
}

TEST_F(ShellMainTest, EndingByQuitMessageGivesItsCode)
{
    // The code travels in the wParam of WM_QUIT and comes back from WinMain, unlike a quit
    // request, which gives 0.
    m_onFrame = [](int) { PostQuitMessage(3); };
    EXPECT_EQ(Run(), 3);
    EXPECT_EQ(m_frames, 1);
}

TEST_F(ShellMainTest, FailingInitialiseEndsAtOnce)
{
    // This answer would fail any event, yet only one is logged: WinMain gives up before it raises
    // a second.
    Game().answer = [](EShellEvent, void*) { return kShellFailed; };
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(shell_testing::EventIds(), Events{kEventInitialise});
    EXPECT_TRUE(ShellRegisterWindowClass(nullptr));  // the class was never registered
}

TEST_F(ShellMainTest, FailingStartAfterTheEngineOpenedClosesItAndTheWindow)
{
    m_onStart = [this] {
        // The game opens the engine itself and then reports failure, so the shell has to close an
        // engine although the start never succeeded.
        EXPECT_EQ(ShellOpenEngine(Window()), 1);
        return kShellFailed;  // as when the game's own start-up fails afterwards
    };
    EXPECT_EQ(Run(), 0);
    const Events ids = shell_testing::EventIds();
    // No kEventStop comes before kEventTerminate, as the start it would answer to failed.
    EXPECT_EQ(Events(ids.end() - 2, ids.end()), (Events{kEventRegisterImageReaders, kEventTerminate}));
    EXPECT_FALSE(IsWindow(Window()));
    const std::vector<std::string> log = m_engine.Take();
    ASSERT_GE(log.size(), kCloseSequence.size());
    EXPECT_EQ(std::vector<std::string>(log.end() - 6, log.end()), kCloseSequence);
}

TEST_F(ShellMainTest, FailingEngineOpenIsUndoneOnlyOnce)
{
    m_engine.refuse = {"engineOpen"};
    EXPECT_EQ(Run(), 0);
    const std::vector<std::string> log = m_engine.Take();
    // The whole log is compared, so a second engineTerm would show. engineInit had succeeded and
    // needs its engineTerm, but the refused engineOpen gets no engineClose.
    EXPECT_EQ(log, (std::vector<std::string>{"fillPlatformMemoryFunctions", "engineInit", "engineOpen", "engineTerm"}));
    EXPECT_EQ(shell_testing::EventIds().back(), kEventTerminate);
    EXPECT_FALSE(IsWindow(Window()));
}

TEST_F(ShellMainTest, InactiveWindowRunsAFrameEveryTwentyMilliseconds)
{
    // Time moves with the readings and not with the speed of the machine, so the limits below can
    // be narrow.
    win32::testing::FakeCounterClock clock(2);  // each reading moves time on by 2 ms
    std::vector<LONGLONG> inactiveFrames, activeFrames;
    m_onFrame = [&](int frame) {
        if (frame == 1) {
            PostMessageA(Window(), WM_ACTIVATE, WA_INACTIVE, 0);
        } else if (GetShellState().windowActive == 0) {
            inactiveFrames.push_back(clock.Now());
            if (inactiveFrames.size() == 5) {
                PostMessageA(Window(), WM_ACTIVATE, WA_ACTIVE, 0);
            }
        } else {
            activeFrames.push_back(clock.Now());
            if (activeFrames.size() == 5) {
                ShellDispatchEvent(kEventQuitRequest, nullptr);
            }
        }
    };
    EXPECT_EQ(Run(), 0);
    ASSERT_EQ(inactiveFrames.size(), 5u);
    ASSERT_EQ(activeFrames.size(), 5u);
    // Five frames give four gaps. An inactive gap must reach 20 ms and may pass it by up to 10,
    // which leaves room for a few readings of 2 ms each; an active gap must stay below 20.
    for (std::size_t i = 1; i < inactiveFrames.size(); ++i) {
        EXPECT_GE(inactiveFrames[i] - inactiveFrames[i - 1], 20);
        EXPECT_LE(inactiveFrames[i] - inactiveFrames[i - 1], 30);
    }
    for (std::size_t i = 1; i < activeFrames.size(); ++i) {
        EXPECT_LT(activeFrames[i] - activeFrames[i - 1], 20);
    }
}

}  // namespace
