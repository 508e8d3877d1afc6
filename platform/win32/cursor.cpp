/*
 * Maps window capture, clipping and cursor visibility onto SDL. Two separate states are kept here:
 * g_capture, the window holding the capture, and g_displayCount, from which ShowCursor sets
 * visibility. UpdateMouseCapture derives relative mode from that count and the keyboard focus, so
 * ShowCursor calls it after each change.
 */
#include "platform/win32/cursor.h"

#include "platform/win32/sdl_window.h"
#include "platform/win32/window_registry.h"

#include <SDL.h>

namespace {

HWND g_capture = nullptr;
// Counts rather than flags: from 0, two hides give -2, and it takes two shows before the cursor is
// visible again.
int g_displayCount = 0;

bool SdlVideoStarted()
{
    return SDL_WasInit(SDL_INIT_VIDEO) != 0;
}

}  // namespace

namespace win32 {

void UpdateMouseCapture()
{
    if (!SdlVideoStarted()) {
        return;
    }
    const bool capture = g_displayCount < 0 && SDL_GetKeyboardFocus() != nullptr;
    // Leaving when nothing changes also protects the motion gathered so far, which the reset below
    // would discard on a repeated call.
    if (capture == (SDL_GetRelativeMouseMode() == SDL_TRUE)) {
        return;
    }
    SDL_SetRelativeMouseMode(capture ? SDL_TRUE : SDL_FALSE);
    if (capture) {
        // What the free pointer did before (a menu's moves, a trip across the desktop) is no aim.
        SDL_GetRelativeMouseState(nullptr, nullptr);
    }
}

void ReleaseMouseCapture()
{
    if (SdlVideoStarted() && SDL_GetRelativeMouseMode() == SDL_TRUE) {
        SDL_SetRelativeMouseMode(SDL_FALSE);
    }
}

}  // namespace win32

HWND SetCapture(HWND window)
{
    const HWND previous = g_capture;
    if (!IsWindow(window)) {
        return previous;
    }
    g_capture = window;
    // A window without an SDL window still becomes the capture holder; only the call to SDL is
    // left out.
    if (win32::SdlWindowFromHandle(window)) {
        SDL_CaptureMouse(SDL_TRUE);
    }
    return previous;
}

BOOL ReleaseCapture()
{
    if (g_capture && win32::SdlWindowFromHandle(g_capture)) {
        SDL_CaptureMouse(SDL_FALSE);
    }
    g_capture = nullptr;
    return TRUE;
}

HWND GetCapture()
{
    // The holder may have been destroyed since; it is forgotten on the next query.
    if (g_capture && !IsWindow(g_capture)) {
        g_capture = nullptr;
    }
    return g_capture;
}

BOOL ClipCursor(const RECT* rect)
{
    for (HWND window : win32::detail::AllWindows()) {
        SDL_Window* sdl = win32::SdlWindowFromHandle(window);
        if (!sdl) {
            continue;
        }
        if (!rect) {
            SDL_SetWindowMouseRect(sdl, nullptr);
            continue;
        }
        int x = 0, y = 0;
        SDL_GetWindowPosition(sdl, &x, &y);
        // SDL wants the area relative to the window: a rect from 100 to 300 across, over a window
        // at x 40, becomes x 60 with width 200.
        const SDL_Rect area{rect->left - x, rect->top - y, rect->right - rect->left, rect->bottom - rect->top};
        SDL_SetWindowMouseRect(sdl, &area);
    }
    return TRUE;
}

int ShowCursor(BOOL show)
{
    g_displayCount += show ? 1 : -1;
    // The count changes even before video starts; only the SDL call has to wait.
    if (SdlVideoStarted()) {
        SDL_ShowCursor(g_displayCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
    }
    win32::UpdateMouseCapture();
    return g_displayCount;
}
