#include "platform/dinput/tests/display/focused_window_test.h"
#include "platform/win32/cursor.h"
#include "platform/win32/cursor_position.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

// The mouse device over the focused window; the desktop's mouse moved by the test's hand.
class MouseCapture : public dinput::testing::FocusedWindowTest {
protected:
    void SetUp() override
    {
        FocusedWindowTest::SetUp();
        if (!HasFatalFailure()) {
            m_mouse = OpenDevice(GUID_SysMouse, c_dfDIMouse2);
            ASSERT_NE(m_mouse, nullptr);
        }
    }

    void TearDown() override
    {
        if (m_hidden) {
            ShowCursor(TRUE);
        }
        FocusedWindowTest::TearDown();
    }

    void HideCursor()
    {
        ShowCursor(FALSE);
        m_hidden = true;
        Pump();
    }

    // The motion along x that the mouse device reports while the hand moves the mouse by dx, read as the
    // game reads it, once a frame.
    long MotionWhileMoving(int dx)
    {
        ReadX();
        long sum = 0;
        m_hand.MoveMouseBy(dx, 0, 50, [&] {
            Pump();
            sum += ReadX();
        });
        // The last of the motion may still be on its way.
        for (int round = 0; round < 20; ++round) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            Pump();
            sum += ReadX();
        }
        return sum;
    }

    static bool Captured() { return SDL_GetRelativeMouseMode() == SDL_TRUE; }

    long ReadX()
    {
        DIMOUSESTATE2 state{};
        if (m_mouse->GetDeviceState(sizeof(state), &state) != DI_OK) {
            m_mouse->Acquire();
            return 0;
        }
        return state.lX;
    }

    IDirectInputDevice8* m_mouse = nullptr;
    bool m_hidden = false;
};

TEST_F(MouseCapture, WithTheCursorHiddenFiveThousandPixelsOfMotionToOneSideArriveWhole)
{
    HideCursor();
    EXPECT_EQ(MotionWhileMoving(5000), 5000);
    EXPECT_EQ(MotionWhileMoving(-5000), -5000);
}

TEST_F(MouseCapture, TheMenusAndALostFocusLetThePointerGoAndHidingItOverTheFocusedWindowTakesItBack)
{
    EXPECT_FALSE(Captured()) << "the cursor shows";
    HideCursor();
    EXPECT_TRUE(Captured());

    ShowCursor(TRUE);
    m_hidden = false;
    Pump();
    EXPECT_FALSE(Captured()) << "the menus show the cursor";
    EXPECT_LT(MotionWhileMoving(5000), 5000) << "the pointer stops at the screen's edge";
    HideCursor();
    EXPECT_TRUE(Captured()) << "play hides it again";

    m_hand.FocusAnotherProgram();
    PumpUntil([] { return SDL_GetKeyboardFocus() == nullptr; });
    EXPECT_FALSE(Captured()) << "another program has the focus";
    Focus(m_window);
    EXPECT_TRUE(Captured()) << "the focus is back";
}

TEST_F(MouseCapture, ACursorPlacedWhileCapturedStaysWhereItWasPutAndIsNoMotion)
{
    HideCursor();
    ASSERT_EQ(MotionWhileMoving(1000), 1000);
    // The menus open: the cursor goes to the middle of the window, then shows.
    ASSERT_TRUE(SetCursorPos(250, 200));
    ShowCursor(TRUE);
    m_hidden = false;
    Pump();
    EXPECT_EQ(ReadX(), 0);
    POINT cursor{};
    ASSERT_TRUE(GetCursorPos(&cursor));
    EXPECT_EQ(cursor.x, 250);
    EXPECT_EQ(cursor.y, 200);
}

}  // namespace
