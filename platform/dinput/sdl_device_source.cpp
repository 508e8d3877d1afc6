#include "platform/dinput/sdl_device_source.h"

#include "platform/win32/scan_codes.h"

#include <SDL.h>

#include <cstring>

namespace dinput {
namespace {

constexpr BYTE kDown = 0x80;
constexpr LONG kWheelNotch = 120;

// Wheel movement only arrives as events; an event watch sums it between mouse reads.
LONG g_wheelMovement = 0;

// A read reports the state at that moment: a key or a button pressed and let go again between two reads
// (a click shorter than a frame, a tap during a long frame) would never be seen. The event watch notes
// every press, and the next read reports the key or button down once, so that both the press and the
// release reach the game.
Uint8 g_keysPressedSinceRead[SDL_NUM_SCANCODES] = {};
Uint32 g_buttonsPressedSinceRead = 0;

int WatchInputEvents(void* /*unused*/, SDL_Event* event)
{
    switch (event->type) {
    case SDL_MOUSEWHEEL: {
        const LONG notches = event->wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event->wheel.y : event->wheel.y;
        g_wheelMovement += notches * kWheelNotch;
        break;
    }
    case SDL_KEYDOWN: {
        const int scancode = event->key.keysym.scancode;
        if (scancode >= 0 && scancode < SDL_NUM_SCANCODES) {
            g_keysPressedSinceRead[scancode] = 1;
        }
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
        // The button mask holds 32 buttons, from 1.
        if (event->button.button >= 1 && event->button.button <= 32) {
            g_buttonsPressedSinceRead |= SDL_BUTTON(event->button.button);
        }
        break;
    default:
        break;
    }
    return 0;
}

// The input counts as taken away when the program's window loses the keyboard focus: once per loss,
// as the platform reports it.
class FocusLoss {
public:
    bool Happened()
    {
        const bool focused = SDL_GetKeyboardFocus() != nullptr;
        const bool lost = m_hadFocus && !focused;
        m_hadFocus = focused;
        return lost;
    }

private:
    bool m_hadFocus = false;
};

class SdlSource final : public DeviceSource {
public:
    bool ReadKeyboard(BYTE (&keys)[kKeyboardStateSize]) override
    {
        WatchEvents();
        if (m_keyboardFocus.Happened()) {
            std::memset(g_keysPressedSinceRead, 0, sizeof(g_keysPressedSinceRead));
            return false;
        }
        int count = 0;
        const Uint8* state = SDL_GetKeyboardState(&count);
        Uint8 seen[SDL_NUM_SCANCODES] = {};
        for (int scancode = 0; state && scancode < count && scancode < SDL_NUM_SCANCODES; ++scancode) {
            seen[scancode] = state[scancode] | g_keysPressedSinceRead[scancode];
        }
        std::memset(g_keysPressedSinceRead, 0, sizeof(g_keysPressedSinceRead));
        KeyboardStateFromSdl(seen, SDL_NUM_SCANCODES, keys);
        return true;
    }

    bool ReadMouse(DIMOUSESTATE2& state) override
    {
        WatchEvents();
        if (m_mouseFocus.Happened()) {
            g_buttonsPressedSinceRead = 0;
            return false;
        }
        int x = 0;
        int y = 0;
        const Uint32 buttons = SDL_GetRelativeMouseState(&x, &y) | g_buttonsPressedSinceRead;
        g_buttonsPressedSinceRead = 0;
        state.lX = x;
        state.lY = y;
        state.lZ = g_wheelMovement;
        g_wheelMovement = 0;
        MouseButtonsFromSdl(buttons, state.rgbButtons);
        return true;
    }

private:
    void WatchEvents()
    {
        if (!m_watching) {
            SDL_AddEventWatch(&WatchInputEvents, nullptr);
            m_watching = true;
        }
    }

    FocusLoss m_keyboardFocus;
    FocusLoss m_mouseFocus;
    bool m_watching = false;
};

}  // namespace

DeviceSource& SdlDeviceSource()
{
    static SdlSource source;
    return source;
}

void KeyboardStateFromSdl(const std::uint8_t* sdlKeys, int count, BYTE (&keys)[kKeyboardStateSize])
{
    std::memset(keys, 0, sizeof(keys));
    for (int scancode = 0; sdlKeys && scancode < count; ++scancode) {
        if (!sdlKeys[scancode]) {
            continue;
        }
        const int code = win32::KeyIndexFromSdlScancode(scancode);
        if (code != 0) {
            keys[code] = kDown;
        }
    }
}

void MouseButtonsFromSdl(std::uint32_t sdlButtons, BYTE (&buttons)[8])
{
    // SDL numbers the buttons left, middle, right; the device state has left, right, middle.
    static constexpr int kSdlButtonOfSlot[8] = {
        SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE, SDL_BUTTON_X1, SDL_BUTTON_X2, 6, 7, 8};
    for (int slot = 0; slot < 8; ++slot) {
        buttons[slot] = (sdlButtons & SDL_BUTTON(kSdlButtonOfSlot[slot])) ? kDown : 0;
    }
}

}  // namespace dinput
