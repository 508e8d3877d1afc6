/*
 * Checks the services around a window: turning client points into screen points, the cursor
 * position, the caption and the topmost state. Each test changes something through one call and
 * reads it back through another, on windows kept in memory, so no display takes part.
 */
#include "platform/win32/cursor_position.h"
#include "platform/win32/tests/memory_window_fixture.h"

namespace {

using WindowServices = win32::testing::MemoryWindowTest;

TEST_F(WindowServices, ClientPointsAreOffsetByTheWindowsPlaceAndTheCursorIsKept)
{
    // Created directly because MakeWindow cannot choose a place. The fixture does not know this
    // window, which is why the test destroys it at its end.
    const HWND window = CreateWindowExA(0, kClassName, "", 0, 40, 30, 160, 120, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    POINT point{5, 7};
    ASSERT_TRUE(ClientToScreen(window, &point));
    // The window's place is simply added, with no frame in between: 40 + 5 and 30 + 7.
    EXPECT_EQ(point.x, 45);
    EXPECT_EQ(point.y, 37);

    SetWindowPos(window, nullptr, 100, 200, 0, 0, SWP_NOSIZE);
    point = POINT{1, 2};
    ASSERT_TRUE(ClientToScreen(window, &point));
    EXPECT_EQ(point.x, 101);
    EXPECT_EQ(point.y, 202);
    SetWindowPos(window, nullptr, 7, 7, 0, 0, SWP_NOSIZE | SWP_NOMOVE);
    point = POINT{0, 0};
    ClientToScreen(window, &point);
    EXPECT_EQ(point.x, 100) << "SWP_NOMOVE keeps the place";

    ASSERT_TRUE(SetCursorPos(123, 45));
    POINT cursor{};
    ASSERT_TRUE(GetCursorPos(&cursor));
    EXPECT_EQ(cursor.x, 123);
    EXPECT_EQ(cursor.y, 45);

    EXPECT_FALSE(ClientToScreen(nullptr, &point));
    EXPECT_FALSE(ClientToScreen(window, nullptr));
    EXPECT_FALSE(GetCursorPos(nullptr));
    DestroyWindow(window);
}

TEST_F(WindowServices, TheCaptionIsSetAndReadBackWithinTheBuffer)
{
    const HWND window = MakeWindow();
    char text[16] = {};
    EXPECT_EQ(GetWindowTextA(window, text, sizeof text), 4);
    EXPECT_STREQ(text, "test");
    ASSERT_TRUE(SetWindowTextA(window, "Korvath in a long caption"));
    // A buffer of 8 takes seven characters and the terminator, and the result counts the
    // characters alone.
    EXPECT_EQ(GetWindowTextA(window, text, 8), 7);
    EXPECT_STREQ(text, "Korvath");
    EXPECT_FALSE(SetWindowTextA(nullptr, "x"));
    EXPECT_EQ(GetWindowTextA(window, text, 0), 0);
}

TEST_F(WindowServices, TopMostIsTurnedOnAndOffUnlessTheOrderIsKept)
{
    const HWND window = MakeWindow();
    // Reads the style anew at each call, so it shows the effect of the latest SetWindowPos.
    const auto topMost = [&] { return (static_cast<DWORD>(GetWindowLongA(window, GWL_EXSTYLE)) & WS_EX_TOPMOST) != 0; };
    EXPECT_FALSE(topMost());
    ASSERT_TRUE(SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE));
    EXPECT_TRUE(topMost());
    SetWindowPos(window, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
    EXPECT_TRUE(topMost()) << "SWP_NOZORDER keeps the place";
    // A null second argument does not ask to leave the topmost state; that takes HWND_NOTOPMOST
    // without SWP_NOZORDER.
    SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_TRUE(topMost());
    SetWindowPos(window, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_FALSE(topMost());
}

}  // namespace
