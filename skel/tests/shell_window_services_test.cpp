/*
 * Exercises the shell's helpers for the mouse position, title, topmost state, clock, path
 * separator and debug output against a window at a known screen position. The mouse test ties two
 * parts together: placing the cursor clears the stored position that the window procedure uses to
 * work out mouse steps.
 */
#include "platform/win32/cursor_position.h"
#include "platform/win32/tests/fake_counter_clock.h"
#include "platform/win32/window_messages.h"
#include "skel/shell_input_handlers.h"
#include "skel/shell_mouse_position.h"
#include "skel/shell_window_proc.h"
#include "skel/shell_window_services.h"
#include "skel/tests/shell_fixture.h"

#include <vector>

namespace {

using shell_testing::ShellTest;

constexpr const char* kClass = "ShellServicesWindow";

// The shell's main window, kept in memory at (40, 30) on the screen.
class ShellWindowServices : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = &ShellWindowProc;
        windowClass.lpszClassName = kClass;
        RegisterClassA(&windowClass);
        m_window = CreateWindowExA(0, kClass, "Korvath", 0, 40, 30, 320, 240, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(m_window, nullptr);
        // The services take no window argument and find it through the shell state, so it must be
        // stored before any of them is called.
        GetShellState().window->window = m_window;
    }

    void TearDown() override
    {
        // The window goes first, because Windows does not unregister a class that still has
        // windows.
        DestroyWindow(m_window);
        UnregisterClassA(kClass, nullptr);
        ShellTest::TearDown();
    }

    HWND m_window = nullptr;
};

std::vector<SShellMouseMove> g_moves;

// Copies the move during the call; other mouse events are accepted but not recorded.
EShellResult RecordMove(EShellEvent event, void* argument)
{
    if (event == kEventMouseMove) {
        g_moves.push_back(*static_cast<SShellMouseMove*>(argument));
    }
    return kShellHandled;
}

void MoveMouse(HWND window, int x, int y)
{
    SendMessageA(window, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
}

TEST_F(ShellWindowServices, TheMouseIsPlacedOnlyWhileActiveAndItsNextMoveIsNoJump)
{
    g_moves.clear();
    ShellSetInputHandlers(1, &RecordMove);
    // The first move only sets the starting position, so these two moves yield one record.
    MoveMouse(m_window, 100, 100);
    MoveMouse(m_window, 110, 100);
    ASSERT_EQ(g_moves.size(), 1u);
    // Parks the cursor at a known point, so a refused placement can be seen to leave it there.
    ASSERT_TRUE(SetCursorPos(7, 8));

    GetShellState().windowActive = 0;
    EXPECT_EQ(ShellSetMousePosition(12.0f, 34.0f), 0);
    POINT cursor{};
    ASSERT_TRUE(GetCursorPos(&cursor));
    EXPECT_EQ(cursor.x, 7);
    EXPECT_EQ(cursor.y, 8);
    EXPECT_EQ(GetShellState().mousePositionSet, 1);

    GetShellState().windowActive = 1;
    EXPECT_EQ(ShellSetMousePosition(12.0f, 34.0f), 1);
    ASSERT_TRUE(GetCursorPos(&cursor));
    // The position is given in client coordinates, and the window's origin (40, 30) is added to
    // reach the screen.
    EXPECT_EQ(cursor.x, 40 + 12);
    EXPECT_EQ(cursor.y, 30 + 34);
    EXPECT_EQ(GetShellState().mousePositionSet, 0);

    MoveMouse(m_window, 12, 34);
    EXPECT_EQ(g_moves.size(), 1u) << "the move onto the placed cursor is no movement";
    MoveMouse(m_window, 15, 30);
    // Steps count from the placed point (12, 34): 15 - 12 = 3 and 30 - 34 = -4.
    ASSERT_EQ(g_moves.size(), 2u);
    EXPECT_FLOAT_EQ(g_moves[1].dx, 3.0f);
    EXPECT_FLOAT_EQ(g_moves[1].dy, -4.0f);
}

TEST_F(ShellWindowServices, TitleTopMostClockAndSeparator)
{
    ASSERT_TRUE(ShellSetWindowTitle("Skarnholm"));
    char title[32] = {};
    GetWindowTextA(m_window, title, sizeof title);
    EXPECT_STREQ(title, "Skarnholm");

    const auto topMost = [&] {
        return (static_cast<DWORD>(GetWindowLongA(m_window, GWL_EXSTYLE)) & WS_EX_TOPMOST) != 0;
    };
    ASSERT_TRUE(ShellSetWindowTopMost(true));
    EXPECT_TRUE(topMost());
    ASSERT_TRUE(ShellSetWindowTopMost(false));
    EXPECT_FALSE(topMost());

    win32::testing::FakeCounterClock clock;
    const std::uint32_t start = ShellGetMilliseconds();
    clock.Advance(1234);
    // Only the difference is checked, since the clock's starting value is arbitrary.
    EXPECT_EQ(ShellGetMilliseconds() - start, 1234u);

    EXPECT_EQ(ShellPathSeparator(), '\\');

    testing::internal::CaptureStderr();
    ShellDebugPrint("only for a debugger");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "no debugger is attached";
}

}  // namespace
