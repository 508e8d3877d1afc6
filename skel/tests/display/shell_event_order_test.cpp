#include "platform/win32/command_line.h"
#include "platform/win32/message_queue.h"
#include "platform/win32/termination_signals.h"
#include "platform/win32/tests/desktop_events.h"
#include "platform/win32/window.h"
#include "skel/shell_dispatch.h"
#include "skel/shell_input_handlers.h"
#include "skel/shell_main.h"
#include "skel/shell_state.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

using Events = std::vector<EShellEvent>;

// Frames after which a test gives up waiting for what it expects, so that no test can run forever.
constexpr int kFrameLimit = 2000;

// What the game saw during a run, and the step to do in its idle frames; onFrame gets the frame's
// number, counted from 1.
struct GameStandIn {
    Events events;
    std::vector<std::pair<EShellEvent, SShellKey>> keys;
    SShellRect clientSize{};
    int frames = 0;
    std::function<void(int)> onFrame;
};

GameStandIn& Game()
{
    static GameStandIn game;
    return game;
}

// Keeps a copy of the key, because the tests read it after the run, when the event's argument may
// be gone.
EShellResult RecordKey(EShellEvent event, void* argument)
{
    Game().keys.emplace_back(event, *static_cast<SShellKey*>(argument));
    return kShellHandled;
}

EShellResult GameHandler(EShellEvent event, void* argument)
{
    GameStandIn& game = Game();
    // Noted before the event is acted on, so that an event raised from inside the handling comes
    // later in the list: a quit request made in frame 3 stands after that frame's idle event.
    game.events.push_back(event);
    switch (event) {
    case kEventInitialise:
        ShellInitialise();
        // Initialising is the first event of a run, so the size set here can still shape the
        // window; it is expected back with kEventClientSize as 320 × 240.
        GetShellState().clientWidth = 320;
        GetShellState().clientHeight = 240;
        ShellSetInputHandlers(0, &RecordKey);
        return kShellHandled;
    case kEventClientSize:
        game.clientSize = *static_cast<SShellRect*>(argument);
        return kShellHandled;
    case kEventIdleFrame:
        ++game.frames;
        if (game.onFrame) {
            game.onFrame(game.frames);
        }
        // The test's step has had its turn by now. From the limit on, the handler asks for the end
        // itself, so an expectation that is never met fails instead of hanging.
        if (game.frames >= kFrameLimit) {
            ShellDispatchEvent(kEventQuitRequest, nullptr);
        }
        return kShellHandled;
    default:
        return kShellNotHandled;
    }
}

class ShellOnDisplay : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::unsetenv("SKARNHOLM_VIDEO");
        const char* arguments[] = {"skarnholm"};
        win32::SetCommandLineFromArguments(1, arguments);
        Game() = GameStandIn{};
        GetShellState().windowActive = 1;
        ShellSetGameEventHandler(&GameHandler);
    }

    void TearDown() override
    {
        ShellSetGameEventHandler(nullptr);
        // The class name has to be free again, since the next test registers it in the same
        // process.
        UnregisterClassA("OxAppClass", nullptr);
        MSG message;
        // A quit message left in the queue would end the next test's run early.
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        }
    }

    int Run() { return WinMain(GetModuleHandleA(nullptr), nullptr, nullptr, SW_SHOWDEFAULT); }

    // The run ends by itself, before the frame limit, with the shut-down events and exit code 0.
    void ExpectRunEndsInOrderWithZero()
    {
        EXPECT_EQ(Run(), 0);
        // At the limit the handler itself asks to quit, so only a smaller count shows that the
        // test's own step ended the run.
        EXPECT_LT(Game().frames, kFrameLimit);
        const Events& events = Game().events;
        // Without two events the range from end() - 2 would start before the list.
        ASSERT_GE(events.size(), 2u);
        EXPECT_EQ(Events(events.end() - 2, events.end()), (Events{kEventStop, kEventTerminate}));
    }

    static HWND ShellWindow() { return GetShellState().window->window; }
};

// Events the window itself may bring at any time once shown: its size and its focus.
bool FromTheWindow(EShellEvent event)
{
    return event == kEventClientSize || event == kEventActivationChanged;
}

TEST_F(ShellOnDisplay, RaisesEventsInOrderAndEndsWithZeroOnQuitRequest)
{
    Game().onFrame = [](int frame) {
        if (frame == 3) {
            ShellDispatchEvent(kEventQuitRequest, nullptr);
        }
    };
    EXPECT_EQ(Run(), 0);

    const Events& events = Game().events;
    const Events start{kEventInitialise,    kEventStart,           kEventMemoryFunctions, kEventEngineInitialised,
                       kEventAttachPlugins, kEventPluginsAttached, kEventSelectDevice,    kEventRegisterImageReaders,
                       kEventClientSize};
    // Nine start events and three at the end, with at least one between them: the ranges below
    // neither overlap nor leave the list.
    ASSERT_GT(events.size(), start.size() + 3);
    EXPECT_EQ(Events(events.begin(), events.begin() + static_cast<long>(start.size())), start);
    EXPECT_EQ(Events(events.end() - 3, events.end()), (Events{kEventQuitRequest, kEventStop, kEventTerminate}));
    // Size and focus events depend on the desktop and are left out. What remains must be three
    // idle frames, as the quit request comes in the third.
    Events loop;
    for (auto it = events.begin() + static_cast<long>(start.size()); it != events.end() - 3; ++it) {
        if (!FromTheWindow(*it)) {
            loop.push_back(*it);
        }
    }
    EXPECT_EQ(loop, (Events{kEventIdleFrame, kEventIdleFrame, kEventIdleFrame}));
    EXPECT_EQ(Game().clientSize.width, 320);
    EXPECT_EQ(Game().clientSize.height, 240);
}

TEST_F(ShellOnDisplay, InterruptSignalClosesTheWindowAndEndsWithZero)
{
    // Installed before the run, so that the signal raised in the third frame finds the handlers in
    // place.
    win32::InstallTerminationSignalHandlers();
    Game().onFrame = [](int frame) {
        if (frame == 3) {
            std::raise(SIGINT);
        }
    };
    ExpectRunEndsInOrderWithZero();
}

TEST_F(ShellOnDisplay, ClosingTheWindowEndsWithZero)
{
    Game().onFrame = [](int frame) {
        if (frame != 3) {
            return;
        }
        win32::testing::PushWindowClose(ShellWindow());
    };
    ExpectRunEndsInOrderWithZero();
}

TEST_F(ShellOnDisplay, KeysArriveWithTheirScanCodesAndHeldKeysDoNotRepeat)
{
    Game().onFrame = [](int frame) {
        if (frame == 3) {
            using win32::testing::DesktopKey;
            using win32::testing::PushKey;
            // A press, its repeat while held, the release, then another key's press: four pushes,
            // of which the repeat must leave no record.
            PushKey(ShellWindow(), DesktopKey::kUp, true, false);
            PushKey(ShellWindow(), DesktopKey::kUp, true, true);
            PushKey(ShellWindow(), DesktopKey::kUp, false, false);
            PushKey(ShellWindow(), DesktopKey::kKeypadEnter, true, false);
        }
        // Waits for the third record instead of a fixed frame, since pushed keys may take some
        // frames to arrive.
        if (Game().keys.size() >= 3) {
            ShellDispatchEvent(kEventQuitRequest, nullptr);
        }
    };
    EXPECT_EQ(Run(), 0);
    const struct {
        EShellEvent event;
        int index, code;
    } expected[] = {{kEventKeyDown, 0xC8, 147}, {kEventKeyUp, 0xC8, 147}, {kEventKeyDown, 0x9C, 166}};
    // A repeat that got through would show as a fourth record or as a second key-down at index 1.
    // Stopping here also keeps the loop inside the list.
    ASSERT_EQ(Game().keys.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(Game().keys[i].first, expected[i].event) << i;
        EXPECT_EQ(Game().keys[i].second.keyIndex, expected[i].index) << i;
        EXPECT_EQ(Game().keys[i].second.keyCode, expected[i].code) << i;
    }
}

}  // namespace
