#pragma once

#include "platform/win32/scan_codes.h"
#include "platform/win32/sdl_window.h"
#include "platform/win32/win32_types.h"

#include <SDL.h>

// Test support for the layers above the platform: keys and window events put on a window's event queue
// as the desktop puts them there, so that a test drives the message translation without naming the
// library under the platform layer.
namespace win32::testing {

enum class DesktopKey {
    kW,
    kUp,
    kKeypad8,
    kKeypadEnter,
    kReturn,
    kRightControl,
    kRightAlt,
    kPause,
    kNumLock,
    kKeypadDivide,
    kEscape,
};

inline SDL_Scancode ScancodeOf(DesktopKey key)
{
    switch (key) {
    case DesktopKey::kW:
        return SDL_SCANCODE_W;
    case DesktopKey::kUp:
        return SDL_SCANCODE_UP;
    case DesktopKey::kKeypad8:
        return SDL_SCANCODE_KP_8;
    case DesktopKey::kKeypadEnter:
        return SDL_SCANCODE_KP_ENTER;
    case DesktopKey::kReturn:
        return SDL_SCANCODE_RETURN;
    case DesktopKey::kRightControl:
        return SDL_SCANCODE_RCTRL;
    case DesktopKey::kRightAlt:
        return SDL_SCANCODE_RALT;
    case DesktopKey::kPause:
        return SDL_SCANCODE_PAUSE;
    case DesktopKey::kNumLock:
        return SDL_SCANCODE_NUMLOCKCLEAR;
    case DesktopKey::kKeypadDivide:
        return SDL_SCANCODE_KP_DIVIDE;
    case DesktopKey::kEscape:
        return SDL_SCANCODE_ESCAPE;
    }
    return SDL_SCANCODE_UNKNOWN;
}

inline const char* NameOf(DesktopKey key)
{
    return SDL_GetScancodeName(ScancodeOf(key));
}

// The key index the keyboard layer reports for the key.
inline int KeyIndexOf(DesktopKey key)
{
    return KeyIndexFromSdlScancode(ScancodeOf(key));
}

inline void PushKey(HWND window, DesktopKey key, bool down, bool repeat)
{
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.windowID = SDL_GetWindowID(SdlWindowFromHandle(window));
    event.key.keysym.scancode = ScancodeOf(key);
    event.key.repeat = repeat ? 1 : 0;
    SDL_PushEvent(&event);
}

// The close button of the window's frame.
inline void PushWindowClose(HWND window)
{
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_CLOSE;
    event.window.windowID = SDL_GetWindowID(SdlWindowFromHandle(window));
    SDL_PushEvent(&event);
}

}  // namespace win32::testing
