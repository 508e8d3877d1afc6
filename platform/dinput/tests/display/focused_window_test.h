#pragma once

#include "platform/dinput/dinput.h"
#include "platform/dinput/tests/input_devices.h"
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

namespace dinput::testing {

// The input layer's devices over a shown window of the gl back end (at 100, 100, 300 by 200 on the
// screen), which the desktop gives the keyboard focus; the desktop's mouse and keyboard worked by the
// test's hand.
class FocusedWindowTest : public ::testing::Test {
protected:
    static constexpr const char* kClassName = "FocusedWindowTest";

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
    }

    void TearDown() override
    {
        m_devices.Close();
        if (m_window) {
            DestroyWindow(m_window);
        }
        UnregisterClassA(kClassName, nullptr);
        Pump();
    }

    // The system keyboard or mouse, acquired.
    IDirectInputDevice8* OpenDevice(const GUID& guid, const DIDATAFORMAT& format)
    {
        IDirectInputDevice8* device = m_devices.Open(guid, format);
        Pump();
        return device;
    }

    // Shows the window on top with the keyboard focus, as a click on it does.
    static void Focus(HWND window)
    {
        ShowWindow(window, SW_SHOW);
        SDL_Window* sdl = win32::SdlWindowFromHandle(window);
        SDL_SetWindowInputFocus(sdl);
        PumpUntil([sdl] { return SDL_GetKeyboardFocus() == sdl; });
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

    win32::testing::DesktopHand m_hand;
    HWND m_window = nullptr;

private:
    InputDevices m_devices;
};

}  // namespace dinput::testing
