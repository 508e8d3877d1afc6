/*
 * Moves the real cursor through the shell and checks where it lands and which motion is reported
 * for it. Mouse messages pass from the queue through the window procedure to a handler that adds
 * the moves to one global list. They arrive with a delay, so the tests pump messages between a
 * step and its check.
 */
#include "platform/win32/cursor_position.h"
#include "skel/shell_input_handlers.h"
#include "skel/shell_mouse_position.h"
#include "skel/tests/display/gl_shell_fixture.h"

#include <SDL.h>

#include <vector>

namespace {

std::vector<SShellMouseMove> g_moves;

EShellResult RecordMove(EShellEvent event, void* argument)
{
    if (event == kEventMouseMove) {
        g_moves.push_back(*static_cast<SShellMouseMove*>(argument));
    }
    return kShellHandled;
}

class MouseOnDisplay : public shell_testing::GlShellTest {
protected:
    // Set in the constructor because the base setup reads the place when it creates the window.
    MouseOnDisplay() { m_place = POINT{1100, 900}; }

    void TearDown() override
    {
        ShellClearInputHandlers();
        GlShellTest::TearDown();
    }

    // Pumps until a move has arrived or the rounds are used up.
    static void AwaitMoves(std::size_t count)
    {
        // At 5 ms a round this gives up after about half a second; the caller must check the
        // count.
        for (int round = 0; round < 100 && g_moves.size() < count; ++round) {
            PumpMessages(1);
        }
    }
};

TEST_F(MouseOnDisplay, TheCursorLandsAtTheWindowsPlacePlusThePointAndItsNextMoveIsNoJump)
{
    ShowWindow(m_window, SW_SHOW);
    PumpMessages(20);
    GetShellState().windowActive = 1;
    ASSERT_TRUE(SetCursorPos(5, 5));
    PumpMessages(5);

    // While the shell is inactive the call must return 0 and leave the cursor at (5, 5).
    GetShellState().windowActive = 0;
    EXPECT_EQ(ShellSetMousePosition(12.0f, 34.0f), 0);
    POINT cursor{};
    ASSERT_TRUE(GetCursorPos(&cursor));
    EXPECT_EQ(cursor.x, 5);
    EXPECT_EQ(cursor.y, 5);

    GetShellState().windowActive = 1;
    // Set beforehand, so that the 0 afterwards proves that the call cleared it.
    GetShellState().mousePositionSet = 1;
    ASSERT_EQ(ShellSetMousePosition(12.0f, 34.0f), 1);
    EXPECT_EQ(GetShellState().mousePositionSet, 0);
    ASSERT_TRUE(GetCursorPos(&cursor));
    EXPECT_EQ(cursor.x, m_place.x + 12);
    EXPECT_EQ(cursor.y, m_place.y + 34);

    g_moves.clear();
    ShellSetInputHandlers(1, &RecordMove);
    PumpMessages(10);
    EXPECT_TRUE(g_moves.empty()) << "the cursor's arrival is no movement";
    // From the placed point (12, 34) to (15, 30) is 3 right and 4 up, hence dx 3 and dy -4.
    ASSERT_TRUE(SetCursorPos(m_place.x + 15, m_place.y + 30));
    AwaitMoves(1);
    ASSERT_EQ(g_moves.size(), 1u);
    EXPECT_FLOAT_EQ(g_moves[0].x, 15.0f);
    EXPECT_FLOAT_EQ(g_moves[0].dx, 3.0f) << "measured from the placed cursor";
    EXPECT_FLOAT_EQ(g_moves[0].dy, -4.0f);
}

// The input reads the mouse's relative motion: a cursor the game places must not come back as motion,
// or the menus, which place the pointer where they draw their cursor, would chase it off the screen.
TEST_F(MouseOnDisplay, PlacingTheCursorInTheWindowIsNoRelativeMotion)
{
    ShowWindow(m_window, SW_SHOW);
    PumpMessages(20);
    GetShellState().windowActive = 1;
    ASSERT_EQ(ShellSetMousePosition(12.0f, 34.0f), 1);
    PumpMessages(10);
    // Reading the relative state also resets it, so motion from before this point does not count
    // below.
    SDL_GetRelativeMouseState(nullptr, nullptr);

    ASSERT_EQ(ShellSetMousePosition(60.0f, 90.0f), 1);
    PumpMessages(10);
    int dx = 0;
    int dy = 0;
    SDL_GetRelativeMouseState(&dx, &dy);
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(dy, 0);
    POINT cursor{};
    // Shows that the cursor did move; without this, zero motion would prove nothing.
    ASSERT_TRUE(GetCursorPos(&cursor));
    EXPECT_EQ(cursor.x, m_place.x + 60);
    EXPECT_EQ(cursor.y, m_place.y + 90);
}

}  // namespace
