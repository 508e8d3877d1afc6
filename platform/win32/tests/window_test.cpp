/*
 * Checks the life of a window kept in memory, from class registration through creation, resizing
 * and showing to destruction. Creation and destruction must reach the window procedure directly,
 * so those tests look at the recorded messages without reading the queue. A new size is posted
 * instead, and its test takes the message from the queue.
 */
#include "platform/win32/tests/memory_window_fixture.h"
#include "platform/win32/window.h"

#include <gtest/gtest.h>

namespace {

using win32::testing::ReceivedMessages;

class MemoryWindow : public win32::testing::MemoryWindowTest {};

TEST_F(MemoryWindow, CreationAndDestructionReachTheWindowProcedure)
{
    const HWND window = MakeWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(ReceivedMessages().size(), 1u);
    EXPECT_EQ(ReceivedMessages()[0].message, WM_CREATE);
    EXPECT_EQ(ReceivedMessages()[0].hwnd, window);

    EXPECT_TRUE(DestroyWindow(window));
    ASSERT_EQ(ReceivedMessages().size(), 2u);
    EXPECT_EQ(ReceivedMessages()[1].message, WM_DESTROY);
    EXPECT_FALSE(IsWindow(window));
    // A dead handle must be refused without harm, because TearDown calls DestroyWindow again for
    // each window that MakeWindow gave out.
    EXPECT_FALSE(DestroyWindow(window));
}

TEST_F(MemoryWindow, ClassesAreRegisteredOnceAndNeededForAWindow)
{
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = &win32::testing::RecordingProcedure;
    windowClass.lpszClassName = kClassName;
    // SetUp has already registered this name, so a second registration gives 0.
    EXPECT_EQ(RegisterClassA(&windowClass), 0);
    EXPECT_EQ(CreateWindowExA(0, "NoSuchClass", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr), nullptr);
}

TEST_F(MemoryWindow, CloseByDefaultDestroysTheWindow)
{
    const HWND window = MakeWindow();
    // The recording procedure passes the message on to DefWindowProcA, whose answer to WM_CLOSE is
    // to destroy the window.
    SendMessageA(window, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(window));
}

TEST_F(MemoryWindow, ResizingPostsTheNewClientSize)
{
    const HWND window = MakeWindow(320, 200);
    RECT client{};
    ASSERT_TRUE(GetClientRect(window, &client));
    EXPECT_EQ(client.right, 320);
    EXPECT_EQ(client.bottom, 200);

    SetWindowPos(window, nullptr, 0, 0, 640, 480, SWP_NOMOVE);
    MSG message{};
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, WM_SIZE);
    // The new width travels in the low word of lParam and the height in the high word.
    EXPECT_EQ(LOWORD(static_cast<std::uintptr_t>(message.lParam)), 640);
    EXPECT_EQ(HIWORD(static_cast<std::uintptr_t>(message.lParam)), 480);
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, 640);

    // With size and place both kept, the zeros are ignored and no WM_SIZE may be posted.
    SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE);
    EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(MemoryWindow, StyleAndPlacementAreKept)
{
    const HWND window = MakeWindow();
    // The call returns the former style, here the 0 that MakeWindow passed.
    EXPECT_EQ(SetWindowLongA(window, GWL_STYLE, static_cast<LONG>(WS_POPUP)), 0);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)), WS_POPUP);

    ShowWindow(window, SW_SHOWMAXIMIZED);
    WINDOWPLACEMENT placement{};
    ASSERT_TRUE(GetWindowPlacement(window, &placement));
    EXPECT_EQ(placement.showCmd, static_cast<UINT>(SW_SHOWMAXIMIZED));
    // The default state is recorded as the normal one, replacing the maximized state.
    ShowWindow(window, SW_SHOWDEFAULT);
    GetWindowPlacement(window, &placement);
    EXPECT_EQ(placement.showCmd, static_cast<UINT>(SW_SHOWNORMAL));
}

}  // namespace
