/*
 * Sends window messages to a real shell window and checks what the window procedure makes of them.
 * Keyboard and mouse input ends in two recording handlers, slot 0 for keys and slot 1 for the
 * mouse, while size, activation, idle and file events reach the game's recorder. The shell state
 * is shared by both paths: tests set its running and active flags directly to open or close a
 * path, then read back what the messages changed.
 */
#include "platform/win32/cursor.h"
#include "platform/win32/dropped_files.h"
#include "platform/win32/tests/fake_counter_clock.h"
#include "platform/win32/window_timer.h"
#include "skel/shell_main.h"
#include "skel/shell_window_proc.h"
#include "skel/tests/shell_fixture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using shell_testing::Game;
using shell_testing::RecordedEvent;
using Strings = std::vector<std::string>;

// One recorded handler call. Only the member that matches the event is filled; the others stay
// zero.
struct InputEvent {
    int slot;
    EShellEvent event;
    SShellKey key;
    SShellMouseButton button;
    SShellMouseMove move;
    SShellMouseWheel wheel;
    bool hasArgument;
};

// Shared by both handler slots, so the order of calls across them is kept. SetUp empties it, since
// it outlives a single test.
std::vector<InputEvent>& Inputs()
{
    static std::vector<InputEvent> inputs;
    return inputs;
}

// The handler signature has no room for a context, so the slot number is baked in as a template
// argument. Arguments are copied by value during the call, so the record does not depend on how
// long the caller keeps them.
template <int Slot> EShellResult RecordInput(EShellEvent event, void* argument)
{
    InputEvent input{};
    input.slot = Slot;
    input.event = event;
    input.hasArgument = argument != nullptr;
    if (argument && (event == kEventKeyDown || event == kEventKeyUp)) {
        input.key = *static_cast<SShellKey*>(argument);
    }
    // Only presses have their button data copied. For releases the record shows just whether an
    // argument came at all.
    if (argument && (event == kEventLeftButtonDown || event == kEventRightButtonDown)) {
        input.button = *static_cast<SShellMouseButton*>(argument);
    }
    if (argument && event == kEventMouseMove) {
        input.move = *static_cast<SShellMouseMove*>(argument);
    }
    if (argument && event == kEventMouseWheel) {
        input.wheel = *static_cast<SShellMouseWheel*>(argument);
    }
    Inputs().push_back(input);
    return kShellHandled;
}

class ShellWindowProcTest : public shell_testing::ShellTest {
protected:
    // The base set-up comes first, then the handlers and the client size, so all are in place
    // before window creation can send its first messages.
    void SetUp() override
    {
        ShellTest::SetUp();
        Inputs().clear();
        ShellSetInputHandlers(0, &RecordInput<0>);
        ShellSetInputHandlers(1, &RecordInput<1>);
        GetShellState().clientWidth = 640;
        GetShellState().clientHeight = 480;
        ASSERT_TRUE(ShellRegisterWindowClass(nullptr));
        m_window = ShellCreateWindow(nullptr);
        ASSERT_NE(m_window, nullptr);
    }

    // SendMessageA runs the window procedure before it returns, so a test can check the effects on
    // the next line without pumping the queue.
    LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0)
    {
        return SendMessageA(m_window, message, wParam, lParam);
    }

    HWND m_window = nullptr;
};

// Packs a keystroke the way Windows does: repeat count 1 in the low word, scan code from bit 16,
// extended flag in bit 24, previous state in bit 30 and release in bit 31. The up arrow's first
// press, scan code 0x48 and extended, gives 0x01480001.
LPARAM KeyLParam(int scanCode, bool extended, bool previouslyDown = false, bool up = false)
{
    DWORD value = 1 | static_cast<DWORD>(scanCode) << 16;
    if (extended) {
        value |= 1u << 24;
    }
    if (previouslyDown) {
        value |= 1u << 30;
    }
    if (up) {
        value |= 1u << 31;
    }
    return static_cast<LPARAM>(value);
}

TEST_F(ShellWindowProcTest, KeysGoToTheKeyboardSlotAndRepeatsAreIgnored)
{
    EXPECT_EQ(Send(WM_KEYDOWN, 0, KeyLParam(0x48, true)), 0);  // up arrow
    Send(WM_KEYDOWN, 0, KeyLParam(0x48, true, true));          // held: repeat
    Send(WM_KEYUP, 0, KeyLParam(0x48, true, true, true));
    Send(WM_SYSKEYDOWN, 0, KeyLParam(0x38, false));  // left Alt
    Send(WM_SYSKEYUP, 0, KeyLParam(0x38, false, true, true));
    Send(WM_KEYDOWN, 0, KeyLParam(0x11, false));  // w
    Send(WM_KEYDOWN, 0, KeyLParam(0x46, false));  // Scroll Lock: no code
    // Seven messages leave six events, as the held key's repeat is dropped. An extended key has
    // 0x80 added to its scan code, so the arrow's 0x48 becomes index 0xC8. A key without a code is
    // still reported, with 255.
    const struct {
        EShellEvent event;
        int index, code;
    } expected[] = {{kEventKeyDown, 0xC8, 147}, {kEventKeyUp, 0xC8, 147},   {kEventKeyDown, 0x38, 176},
                    {kEventKeyUp, 0x38, 176},   {kEventKeyDown, 0x11, 'w'}, {kEventKeyDown, 0x46, 255}};
    ASSERT_EQ(Inputs().size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(Inputs()[i].slot, 0);
        EXPECT_EQ(Inputs()[i].event, expected[i].event) << i;
        EXPECT_EQ(Inputs()[i].key.keyIndex, expected[i].index) << i;
        EXPECT_EQ(Inputs()[i].key.keyCode, expected[i].code) << i;
    }
    // Keys go to the input handlers alone; the game's own event handler sees none of them.
    EXPECT_TRUE(Game().events.empty());
}

TEST_F(ShellWindowProcTest, SizeRaisesClientSizeOnlyWhileRunningWithBothDimensions)
{
    Send(WM_SIZE, SIZE_RESTORED, MAKELPARAM(800, 600));  // before the engine runs
    GetShellState().engineRunning = 1;
    Send(WM_SIZE, SIZE_MINIMIZED, MAKELPARAM(0, 0));
    // A single zero dimension is enough to hold the event back, not just the 0 by 0 of a minimised
    // window.
    Send(WM_SIZE, SIZE_RESTORED, MAKELPARAM(800, 0));
    EXPECT_TRUE(Game().events.empty());

    SShellRect seen{};
    Game().answer = [&seen](EShellEvent event, void* argument) {
        if (event == kEventClientSize) {
            seen = *static_cast<SShellRect*>(argument);
        }
        return kShellHandled;
    };
    Send(WM_SIZE, SIZE_RESTORED, MAKELPARAM(800, 600));
    EXPECT_EQ(shell_testing::EventIds(), std::vector<EShellEvent>{kEventClientSize});
    EXPECT_EQ(seen.x, 0);
    EXPECT_EQ(seen.y, 0);
    EXPECT_EQ(seen.width, 800);
    EXPECT_EQ(seen.height, 600);
}

TEST_F(ShellWindowProcTest, HandlerChangingTheSizeIsRemembered)
{
    GetShellState().engineRunning = 1;
    // Takes the mouse capture so that the check below can show that the resize released it.
    SetCapture(m_window);
    Game().answer = [](EShellEvent event, void* argument) {
        if (event == kEventClientSize) {
            auto* rect = static_cast<SShellRect*>(argument);
            rect->width = 1024;
            rect->height = 768;
        }
        return kShellHandled;
    };
    Send(WM_SIZE, SIZE_RESTORED, MAKELPARAM(800, 600));
    EXPECT_EQ(GetShellState().resizedByHandler, 1);
    EXPECT_EQ(GetCapture(), nullptr);

    // The flag is still 1 from the first resize, so this round shows that a change to the width
    // alone does not clear it.
    Game().answer = [](EShellEvent event, void* argument) {
        if (event == kEventClientSize) {
            static_cast<SShellRect*>(argument)->width = 1;
        }
        return kShellHandled;
    };
    Send(WM_SIZE, SIZE_RESTORED, MAKELPARAM(800, 600));
    EXPECT_EQ(GetShellState().resizedByHandler, 1);  // one dimension changed: left as it was

    // With no answer installed the test leaves the rectangle alone, and an unchanged size does
    // clear the flag.
    Game().answer = nullptr;
    Send(WM_SIZE, SIZE_RESTORED, MAKELPARAM(800, 600));
    EXPECT_EQ(GetShellState().resizedByHandler, 0);
}

TEST_F(ShellWindowProcTest, InactiveWindowGetsIdleFramesFromATwentyMillisecondTimer)
{
    // Stands in for real time, so the 20 ms limit can be tested to the millisecond without
    // waiting.
    win32::testing::FakeCounterClock clock;
    GetShellState().engineRunning = 1;
    Send(WM_ACTIVATE, WA_INACTIVE);
    EXPECT_EQ(GetShellState().windowActive, 0);

    MSG message{};
    clock.Advance(19);
    EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    clock.Advance(1);
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, WM_TIMER);
    EXPECT_EQ(message.wParam, 1u);
    // The idle frame comes from the window procedure handling WM_TIMER, so the message taken off
    // the queue has to be dispatched by hand.
    DispatchMessageA(&message);

    Send(WM_ACTIVATE, WA_ACTIVE);
    EXPECT_EQ(GetShellState().windowActive, 1);
    // Five timer periods pass without a message, which shows that activation stopped the timer.
    clock.Advance(100);
    EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));

    EXPECT_EQ(shell_testing::EventIds(),
              (std::vector<EShellEvent>{kEventActivationChanged, kEventIdleFrame, kEventActivationChanged}));
}

TEST_F(ShellWindowProcTest, ActivationPassesTheFlagItself)
{
    std::vector<std::intptr_t> flags;
    // The argument is the flag's value stored in the pointer itself. It must be cast back to an
    // integer, not dereferenced, as it is null on deactivation.
    Game().answer = [&flags](EShellEvent event, void* argument) {
        if (event == kEventActivationChanged) {
            flags.push_back(reinterpret_cast<std::intptr_t>(argument));
        }
        return kShellNotHandled;
    };
    Send(WM_ACTIVATE, WA_INACTIVE);
    // Any kind of activation is reported as 1, so the 2 sent here does not reach the handler.
    Send(WM_ACTIVATE, 2);  // activated by a click
    EXPECT_EQ(flags, (std::vector<std::intptr_t>{0, 1}));
}

TEST_F(ShellWindowProcTest, TimerAndSizingRaiseIdleFramesOnlyWhileRunning)
{
    // The proposed rectangle is 410 - 10 = 400 wide and 310 - 10 = 300 high. The client size read
    // at the end shows that sizing applied it to the window.
    RECT proposed{10, 10, 410, 310};
    Send(WM_TIMER, 1);
    Send(WM_SIZING, 0, reinterpret_cast<LPARAM>(&proposed));
    EXPECT_TRUE(Game().events.empty());
    // Empties the queue between the two rounds, so nothing left from the first can mix with the
    // second.
    shell_testing::DrainQueue();

    GetShellState().engineRunning = 1;
    Send(WM_TIMER, 1);
    Send(WM_SIZING, 0, reinterpret_cast<LPARAM>(&proposed));
    EXPECT_EQ(shell_testing::EventIds(), (std::vector<EShellEvent>{kEventIdleFrame, kEventIdleFrame}));
    RECT client{};
    GetClientRect(m_window, &client);
    EXPECT_EQ(client.right, 400);
    EXPECT_EQ(client.bottom, 300);
}

TEST_F(ShellWindowProcTest, MouseMovesReportTheirStepOnceThePositionIsKnown)
{
    // The first move has no earlier position to measure from, so it is stored and not reported.
    // The second gives the steps 90 - 100 = -10 and 70 - 50 = 20.
    Send(WM_MOUSEMOVE, 0, MAKELPARAM(100, 50));
    EXPECT_TRUE(Inputs().empty());
    EXPECT_EQ(GetShellState().mousePositionSet, 1);
    Send(WM_MOUSEMOVE, 0, MAKELPARAM(90, 70));
    ASSERT_EQ(Inputs().size(), 1u);
    EXPECT_EQ(Inputs()[0].slot, 1);
    EXPECT_EQ(Inputs()[0].event, kEventMouseMove);
    EXPECT_FLOAT_EQ(Inputs()[0].move.x, 90.0f);
    EXPECT_FLOAT_EQ(Inputs()[0].move.y, 70.0f);
    EXPECT_FLOAT_EQ(Inputs()[0].move.dx, -10.0f);
    EXPECT_FLOAT_EQ(Inputs()[0].move.dy, 20.0f);

    // While inactive a move is neither reported nor stored: the last x stays 90 instead of
    // becoming 0.
    GetShellState().windowActive = 0;
    Send(WM_MOUSEMOVE, 0, MAKELPARAM(0, 0));
    EXPECT_EQ(Inputs().size(), 1u);
    EXPECT_FLOAT_EQ(GetShellState().window->lastMouseX, 90.0f);
}

TEST_F(ShellWindowProcTest, ButtonsCaptureTheMouseAndCarryShiftAndControl)
{
    Send(WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, MAKELPARAM(5, 6));
    EXPECT_EQ(GetCapture(), m_window);
    Send(WM_LBUTTONUP, 0, MAKELPARAM(5, 6));
    EXPECT_EQ(GetCapture(), nullptr);
    Send(WM_RBUTTONDOWN, MK_RBUTTON | MK_CONTROL, MAKELPARAM(7, 8));
    EXPECT_EQ(GetCapture(), m_window);
    Send(WM_RBUTTONUP, 0, MAKELPARAM(7, 8));
    Send(WM_MOUSEWHEEL, static_cast<WPARAM>(WHEEL_DELTA) << 16);
    // The wheel step is a signed value in the high word. Cutting it to a WORD first keeps the sign
    // bits of the negative step out of the bits above it.
    Send(WM_MOUSEWHEEL, static_cast<WPARAM>(static_cast<WORD>(-WHEEL_DELTA)) << 16);

    ASSERT_EQ(Inputs().size(), 6u);
    EXPECT_EQ(Inputs()[0].event, kEventLeftButtonDown);
    EXPECT_FLOAT_EQ(Inputs()[0].button.x, 5.0f);
    EXPECT_FLOAT_EQ(Inputs()[0].button.y, 6.0f);
    EXPECT_EQ(Inputs()[0].button.shift, 1);
    EXPECT_EQ(Inputs()[0].button.control, 0);
    EXPECT_EQ(Inputs()[1].event, kEventLeftButtonUp);
    // A release carries no data, so a handler must not read its argument.
    EXPECT_FALSE(Inputs()[1].hasArgument);
    EXPECT_EQ(Inputs()[2].event, kEventRightButtonDown);
    EXPECT_EQ(Inputs()[2].button.shift, 0);
    EXPECT_EQ(Inputs()[2].button.control, 1);
    EXPECT_EQ(Inputs()[3].event, kEventRightButtonUp);
    EXPECT_EQ(Inputs()[4].event, kEventMouseWheel);
    EXPECT_EQ(Inputs()[4].wheel.forward, 1);
    EXPECT_EQ(Inputs()[5].wheel.forward, 0);
    for (const InputEvent& input : Inputs()) {
        EXPECT_EQ(input.slot, 1);
    }
}

TEST_F(ShellWindowProcTest, CloseAndDestroyPostAQuitMessageWithCodeZero)
{
    for (UINT closing : {WM_CLOSE, WM_DESTROY}) {
        EXPECT_EQ(Send(closing), 0);
        MSG message{};
        // Removes the quit message, so the WM_DESTROY round cannot pass on the one left by
        // WM_CLOSE.
        ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
        EXPECT_EQ(message.message, WM_QUIT);
        EXPECT_EQ(message.wParam, 0u);
        EXPECT_TRUE(IsWindow(m_window));  // closing is the shell's to finish
    }
}

TEST_F(ShellWindowProcTest, DroppedFilesWithFullPathsAreRaisedLastFirst)
{
    // Gives the engine a default file system, so the test can see it put back after the drop.
    // Taking the calls recorded so far makes the list compared below begin with the drop itself.
    m_engine.defaultFileSystem = ShellEngineCalls().fileSystemFind("unc");
    m_engine.Take();
    const HDROP drop = win32::MakeDrop({"/home/player/first.zip", "relative\\name.zip", "", "C:\\games\\second.zip",
                                        "\\\\server\\share\\third.zip", "\\\\two", "/last.zip"});
    Send(WM_DROPFILES, reinterpret_cast<WPARAM>(drop));
    // Four of the seven names count as full paths: two with a leading slash, one with a drive
    // letter and one with both server and share. The relative name, the empty one and "\\two",
    // which has no share, are skipped.
    EXPECT_EQ(Game().events, (std::vector<RecordedEvent>{{kEventFileToLoad, "/last.zip"},
                                                         {kEventFileToLoad, "\\\\server\\share\\third.zip"},
                                                         {kEventFileToLoad, "C:\\games\\second.zip"},
                                                         {kEventFileToLoad, "/home/player/first.zip"}}));
    // Each accepted file gets a file system of its own, created, registered and made the default.
    // The earlier default is read once before the first file and restored once after the last.
    const Strings firstFile{"fileSystemCreate(20,uncd)", "fileSystemRegister(uncd)", "fileSystemSetDefault(uncd)"};
    Strings expected{"fileSystemGetDefault"};
    for (int i = 0; i < 4; ++i) {
        expected.insert(expected.end(), firstFile.begin(), firstFile.end());
    }
    expected.push_back("fileSystemSetDefault(unc)");
    EXPECT_EQ(m_engine.Take(), expected);
}

TEST_F(ShellWindowProcTest, DroppedFilesFallBackToTheRegisteredFileSystem)
{
    // With creation refused, the file system already registered under that name is looked up and
    // used, and the file is still raised. No default was set beforehand, so "none" is what gets
    // restored.
    m_engine.refuse = {"fileSystemCreate(20,uncd)"};
    Send(WM_DROPFILES, reinterpret_cast<WPARAM>(win32::MakeDrop({"/a.zip"})));
    EXPECT_EQ(m_engine.Take(), (Strings{"fileSystemGetDefault", "fileSystemCreate(20,uncd)", "fileSystemFind(uncd)",
                                        "fileSystemSetDefault(uncd)", "fileSystemSetDefault(none)"}));
    EXPECT_EQ(Game().events.size(), 1u);
}

}  // namespace
