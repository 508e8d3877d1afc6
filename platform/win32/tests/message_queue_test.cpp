/*
 * Checks how the message queue orders and delivers what comes from its three sources: posted
 * messages, window timers and termination signals. The windows live in memory and record what
 * their procedure receives, so a test can follow a message from the queue through dispatch. Timer
 * tests install a fake clock before they set a timer, and due times then depend on the test and
 * not on real time. Destroying a window must take its waiting messages and its timers with it.
 */
#include "platform/win32/message_queue.h"
#include "platform/win32/termination_signals.h"
#include "platform/win32/tests/fake_counter_clock.h"
#include "platform/win32/tests/memory_window_fixture.h"
#include "platform/win32/window_timer.h"

#include <gtest/gtest.h>

#include <csignal>

namespace {

using win32::testing::FakeCounterClock;
using win32::testing::ReceivedMessages;

class MessageQueue : public win32::testing::MemoryWindowTest {};

TEST_F(MessageQueue, PostedMessagesComeBackInOrderAndReachTheWindowProcedure)
{
    const HWND window = MakeWindow();
    ASSERT_TRUE(PostMessageA(window, WM_KEYDOWN, 0, 11));
    ASSERT_TRUE(PostMessageA(window, WM_KEYUP, 0, 22));
    // The quit message must come out after the two messages posted before it, with the exit code
    // in wParam.
    PostQuitMessage(7);

    MSG message{};
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(message.message, WM_KEYDOWN);  // still waiting after a look
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, WM_KEYDOWN);
    // Making the window has already recorded WM_CREATE; clearing it leaves the dispatched message
    // as the only entry.
    ReceivedMessages().clear();
    DispatchMessageA(&message);
    ASSERT_EQ(ReceivedMessages().size(), 1u);
    EXPECT_EQ(ReceivedMessages()[0].lParam, 11);

    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, WM_KEYUP);
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, WM_QUIT);
    EXPECT_EQ(message.wParam, 7u);
    EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(MessageQueue, MessagesOfADestroyedWindowAreDroppedAndDeadWindowsTakeNone)
{
    const HWND window = MakeWindow();
    PostMessageA(window, WM_KEYDOWN, 0, 0);
    DestroyWindow(window);
    // A dead window refuses new messages, and the one posted while it lived must be gone from the
    // queue as well.
    EXPECT_FALSE(PostMessageA(window, WM_KEYDOWN, 0, 0));
    MSG message{};
    EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(MessageQueue, TimerFiresOncePerDuePeriodAndOnlyWhenNothingElseWaits)
{
    FakeCounterClock clock;
    const HWND window = MakeWindow();
    ASSERT_EQ(SetTimer(window, 1, 20, nullptr), 1u);
    MSG message{};

    // One millisecond short of the period of 20; the next step lands exactly on it.
    clock.Advance(19);
    EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));

    clock.Advance(1);
    // Both are ready now, and the key message must come first although the timer fell due before
    // it was posted.
    PostMessageA(window, WM_KEYDOWN, 0, 0);
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, WM_KEYDOWN);
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, WM_TIMER);
    EXPECT_EQ(message.hwnd, window);
    EXPECT_EQ(message.wParam, 1u);
    EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));

    clock.Advance(100);  // five periods late: still one message
    EXPECT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));

    EXPECT_TRUE(KillTimer(window, 1));
    clock.Advance(100);
    EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_FALSE(KillTimer(window, 1));
}

TEST_F(MessageQueue, WaitMessageReturnsWhenATimerFallsDue)
{
    FakeCounterClock clock(1);  // each reading moves time on by 1 ms
    const HWND window = MakeWindow();
    SetTimer(window, 1, 20, nullptr);
    const LONGLONG start = clock.Now();
    // The timer can fall due only because the clock readings made during the wait move time on.
    EXPECT_TRUE(WaitMessage());
    EXPECT_GE(clock.Now() - start, 20);
    MSG message{};
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, WM_TIMER);
}

TEST_F(MessageQueue, DestroyingAWindowStopsItsTimers)
{
    FakeCounterClock clock;
    const HWND window = MakeWindow();
    SetTimer(window, 1, 20, nullptr);
    DestroyWindow(window);
    clock.Advance(50);
    MSG message{};
    EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    // A result of 0 means that no timer was set, as the window is gone.
    EXPECT_EQ(SetTimer(window, 1, 20, nullptr), 0u);
}

TEST_F(MessageQueue, TerminationSignalBecomesCloseMessageOnceAWindowExists)
{
    // The handlers must be in place before the signal is raised, since the default action of
    // SIGTERM would end the test program.
    win32::InstallTerminationSignalHandlers();
    std::raise(SIGTERM);
    MSG message{};
    EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));  // no window yet: the request waits

    const HWND window = MakeWindow();
    // The request kept from before becomes a single WM_CLOSE for the new window.
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.hwnd, window);
    EXPECT_EQ(message.message, WM_CLOSE);
    EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(MessageQueue, WaitMessageWakesForATerminationSignal)
{
    MakeWindow();
    win32::InstallTerminationSignalHandlers();
    std::raise(SIGINT);
    // The handler has run by the time raise returns, so the wait must notice a request that is
    // already there instead of sleeping on.
    EXPECT_TRUE(WaitMessage());
    MSG message{};
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, WM_CLOSE);
}

}  // namespace
