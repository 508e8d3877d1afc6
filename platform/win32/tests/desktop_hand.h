#pragma once

// The test framework first: the X headers define macros (None among them) that its own names would meet.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <functional>
#include <thread>

// Test support for the layers above the platform: the player's hand on the desktop the tests run on. It
// moves the mouse as the device does, through the X server's test extension, so that the motion reaches
// the program as a real mouse's would (raw, and unbounded by the screen), and it clicks a window of
// another program into the keyboard focus.
namespace win32::testing {

class DesktopHand {
public:
    DesktopHand() : m_display(XOpenDisplay(nullptr)) {}
    ~DesktopHand()
    {
        if (!m_display) {
            return;
        }
        if (m_otherWindow) {
            XDestroyWindow(m_display, m_otherWindow);
        }
        XCloseDisplay(m_display);
    }
    DesktopHand(const DesktopHand&) = delete;
    DesktopHand& operator=(const DesktopHand&) = delete;

    bool IsOpen() const { return m_display != nullptr; }
    int ScreenWidth() const { return DisplayWidth(m_display, DefaultScreen(m_display)); }

    // Moves the mouse by dx, dy in steps of about `step` pixels, calling `between` after each (to let the
    // program take its events). No two steps in a row are alike: the input library under the platform
    // drops a raw motion equal to the one before it in the same millisecond as a repeat, and a hand
    // never moves twice exactly alike.
    void MoveMouseBy(int dx, int dy, int step, const std::function<void()>& between)
    {
        for (int count = 0; dx != 0 || dy != 0; ++count) {
            const int most = step - count % 2;
            const int sx = Clamp(dx, most);
            const int sy = Clamp(dy, most);
            XTestFakeRelativeMotionEvent(m_display, sx, sy, CurrentTime);
            XFlush(m_display);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            between();
            dx -= sx;
            dy -= sy;
        }
    }

    // Puts the pointer at x, y of the screen.
    void PlaceMouse(int x, int y)
    {
        XTestFakeMotionEvent(m_display, -1, x, y, CurrentTime);
        XSync(m_display, False);
    }

    // Presses (down) or lets go of mouse button `button` (1 left, 2 middle, 3 right).
    void SetButton(unsigned button, bool down)
    {
        XTestFakeButtonEvent(m_display, button, down ? True : False, CurrentTime);
        XSync(m_display, False);
    }

    // Presses (down) or lets go of the key of the key symbol.
    void SetKey(KeySym key, bool down)
    {
        XTestFakeKeyEvent(m_display, XKeysymToKeycode(m_display, key), down ? True : False, CurrentTime);
        XSync(m_display, False);
    }

    // A window of another program, shown on top and given the keyboard focus.
    void FocusAnotherProgram()
    {
        if (!m_otherWindow) {
            const Window root = DefaultRootWindow(m_display);
            m_otherWindow = XCreateSimpleWindow(m_display, root, 0, 0, 100, 100, 0, 0, 0);
        }
        XMapRaised(m_display, m_otherWindow);
        XSync(m_display, False);
        XSetInputFocus(m_display, m_otherWindow, RevertToParent, CurrentTime);
        XSync(m_display, False);
    }

private:
    static int Clamp(int value, int most) { return value > most ? most : (value < -most ? -most : value); }

    Display* m_display;
    Window m_otherWindow = 0;
};

}  // namespace win32::testing
