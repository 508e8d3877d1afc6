#include "platform/win32/cursor_position.h"

#include "platform/win32/cursor.h"
#include "platform/win32/sdl_window.h"
#include "platform/win32/video_setting.h"
#include "platform/win32/window_registry.h"

#include <SDL.h>

namespace {

POINT g_memoryCursor{0, 0};

bool CursorLivesInMemory()
{
    return win32::RequestedVideoBackEnd() == win32::VideoBackEnd::Null;
}

bool SdlVideoStarted()
{
    return SDL_WasInit(SDL_INIT_VIDEO) != 0;
}

// A warp inside a window is not counted as the mouse's relative motion, which the input reads: the menus
// place the cursor where they draw it, and the place must not come back to them as movement.
BOOL WarpCursor(int x, int y)
{
    SDL_Window* window = SDL_GetMouseFocus();
    if (!window) {
        window = SDL_GetKeyboardFocus();
    }
    if (!window) {
        return SDL_WarpMouseGlobal(x, y) == 0 ? TRUE : FALSE;
    }
    int left = 0;
    int top = 0;
    SDL_GetWindowPosition(window, &left, &top);
    SDL_WarpMouseInWindow(window, x - left, y - top);
    return TRUE;
}

}  // namespace

BOOL ClientToScreen(HWND window, POINT* point)
{
    const win32::detail::WindowRecord* record = win32::detail::FindWindowRecord(window);
    if (!record || !point) {
        return FALSE;
    }
    int x = record->x;
    int y = record->y;
    if (record->sdlWindow) {
        SDL_GetWindowPosition(record->sdlWindow, &x, &y);
    }
    point->x += x;
    point->y += y;
    return TRUE;
}

BOOL SetCursorPos(int x, int y)
{
    if (CursorLivesInMemory()) {
        g_memoryCursor = POINT{x, y};
        return TRUE;
    }
    if (!SdlVideoStarted()) {
        return FALSE;
    }
    // A captured pointer is let go first: the release puts it back where it was before the capture, which
    // would otherwise undo this placing as soon as the menus show the cursor.
    const bool captured = SDL_GetRelativeMouseMode() == SDL_TRUE;
    if (captured) {
        win32::ReleaseMouseCapture();
    }
    const BOOL placed = WarpCursor(x, y);
    if (captured) {
        // Both moves, the release's and the placing, reach the mouse's relative motion, which the input
        // reads; neither is the player's.
        SDL_PumpEvents();
        SDL_GetRelativeMouseState(nullptr, nullptr);
        win32::UpdateMouseCapture();
    }
    return placed;
}

BOOL GetCursorPos(POINT* point)
{
    if (!point) {
        return FALSE;
    }
    if (CursorLivesInMemory()) {
        *point = g_memoryCursor;
        return TRUE;
    }
    if (!SdlVideoStarted()) {
        return FALSE;
    }
    int x = 0;
    int y = 0;
    SDL_GetGlobalMouseState(&x, &y);
    *point = POINT{x, y};
    return TRUE;
}
