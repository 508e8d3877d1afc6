#include "platform/dinput/dinput.h"
#include "platform/win32/cursor.h"
#include "platform/win32/cursor_position.h"
#include "platform/win32/message_queue.h"
#include "platform/win32/sdl_window.h"
#include "platform/win32/tests/desktop_hand.h"
#include "platform/win32/window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

namespace {

// The mouse device of the input layer over a shown window of the gl back end, which the desktop gives
// the keyboard focus; the desktop's mouse moved by the test's hand.
class MouseCapture : public ::testing::Test {
protected:
    static constexpr const char* kClassName = "MouseCaptureWindow";

    void SetUp() override
    {
        ::setenv("SKARNHOLM_VIDEO", "gl", 1);
        ASSERT_TRUE(m_hand.IsOpen());
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = &DefWindowProcA;
        windowClass.lpszClassName = kClassName;
        ASSERT_NE(RegisterClassA(&windowClass), 0);
        m_window = CreateWindowExA(0, kClassName, "", WS_POPUP, 100, 100, 300, 200, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(m_window, nullptr);
        Focus(m_window);

        void* created = nullptr;
        ASSERT_EQ(DirectInput8Create(nullptr, DIRECTINPUT_VERSION, IID_IDirectInput8A, &created, nullptr), DI_OK);
        m_input = static_cast<IDirectInput8*>(created);
        ASSERT_EQ(m_input->CreateDevice(GUID_SysMouse, &m_mouse, nullptr), DI_OK);
        ASSERT_EQ(m_mouse->SetDataFormat(&c_dfDIMouse2), DI_OK);
        ASSERT_EQ(m_mouse->Acquire(), DI_OK);
        Pump();
    }

    void TearDown() override
    {
        if (m_hidden) {
            ShowCursor(TRUE);
        }
        if (m_mouse) {
            m_mouse->Release();
        }
        if (m_input) {
            m_input->Release();
        }
        if (m_window) {
            DestroyWindow(m_window);
        }
        UnregisterClassA(kClassName, nullptr);
        Pump();
    }

    // Shows the window on top with the keyboard focus, as a click on it does.
    static void Focus(HWND window)
    {
        ShowWindow(window, SW_SHOW);
        SDL_Window* sdl = win32::SdlWindowFromHandle(window);
        SDL_SetWindowInputFocus(sdl);
        PumpUntil([sdl] { return SDL_GetKeyboardFocus() == sdl; });
    }

    void HideCursor()
    {
        ShowCursor(FALSE);
        m_hidden = true;
        Pump();
    }

    // Lets the desktop's events reach the windows.
    static void Pump()
    {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            DispatchMessageA(&message);
        }
    }

    // Pumps until the desktop has done what is waited for, for a second at most.
    static void PumpUntil(const std::function<bool()>& done)
    {
        for (int round = 0; round < 200 && !done(); ++round) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            Pump();
        }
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

    win32::testing::DesktopHand m_hand;
    HWND m_window = nullptr;
    IDirectInput8* m_input = nullptr;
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
