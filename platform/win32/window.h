#pragma once

#include "platform/win32/win32_types.h"

#include <cstdint>

// Window classes and windows. A window is an SDL window, or, with the setting SKARNHOLM_VIDEO=null,
// a window kept in memory only (no display needed); both deliver their messages to the window
// procedure of their class. The desktop's window manager draws the frame outside the client area,
// so a window's outer rectangle is its client rectangle.

using WNDPROC = LRESULT (*)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

struct WNDCLASSA {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    const char* lpszMenuName;
    const char* lpszClassName;
};

struct WINDOWPLACEMENT {
    UINT length;
    UINT flags;
    UINT showCmd;
    POINT ptMinPosition;
    POINT ptMaxPosition;
    RECT rcNormalPosition;
};

constexpr UINT CS_BYTEALIGNWINDOW = 0x2000;

constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000);
constexpr int GWL_STYLE = -16;
constexpr int GWL_EXSTYLE = -20;
constexpr DWORD WS_EX_TOPMOST = 0x00000008;

constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_SHOW = 5;
constexpr int SW_SHOWDEFAULT = 10;

constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_FRAMECHANGED = 0x0020;

// Places for SetWindowPos's insertAfter: above every window that is not top-most, and back among them.
inline const HWND HWND_TOPMOST = reinterpret_cast<HWND>(static_cast<std::intptr_t>(-1));
inline const HWND HWND_NOTOPMOST = reinterpret_cast<HWND>(static_cast<std::intptr_t>(-2));

// The program's own module handle (there is one module).
HINSTANCE GetModuleHandleA(const char* moduleName);

// 0 when the class name is missing or already registered.
ATOM RegisterClassA(const WNDCLASSA* windowClass);
BOOL UnregisterClassA(const char* className, HINSTANCE instance);

// Sends WM_CREATE to the class's window procedure before returning; null when the class is unknown
// or the window cannot be made (the reason goes to the debugger output).
HWND CreateWindowExA(DWORD exStyle, const char* className, const char* title, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, void* parameter);
// Sends WM_DESTROY, then forgets the window, its timers and its queued messages.
BOOL DestroyWindow(HWND window);
BOOL IsWindow(HWND window);

// Calls the window procedure at once.
LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The default answer: WM_CLOSE destroys the window; everything else answers 0.
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

BOOL ShowWindow(HWND window, int showCommand);
// The engine draws the whole client area, so there is nothing to repaint here.
BOOL UpdateWindow(HWND window);

BOOL AdjustWindowRect(RECT* rect, DWORD style, BOOL hasMenu);
BOOL GetClientRect(HWND window, RECT* rect);
// Size and position in client pixels. A size change reaches the window procedure as WM_SIZE;
// SWP_FRAMECHANGED applies the style set by SetWindowLongA (WS_POPUP: no frame). Unless SWP_NOZORDER
// is given, HWND_TOPMOST and HWND_NOTOPMOST turn the window's top-most place on and off; other
// places leave it.
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags);
// Only GWL_STYLE is set; returns the previous style, 0 for another index.
LONG SetWindowLongA(HWND window, int index, LONG value);
// GWL_STYLE, or GWL_EXSTYLE (WS_EX_TOPMOST while top-most); 0 for another index.
LONG GetWindowLongA(HWND window, int index);

// The caption text. GetWindowTextA copies at most size - 1 characters and a terminator and returns
// the characters copied; 0 for an unknown window.
BOOL SetWindowTextA(HWND window, const char* text);
int GetWindowTextA(HWND window, char* text, int size);
BOOL GetWindowPlacement(HWND window, WINDOWPLACEMENT* placement);
