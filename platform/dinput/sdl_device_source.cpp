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

int SumWheelMovement(void* /*unused*/, SDL_Event* event)
{
    if (event->type == SDL_MOUSEWHEEL) {
        const LONG notches = event->wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event->wheel.y : event->wheel.y;
        g_wheelMovement += notches * kWheelNotch;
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
        if (m_keyboardFocus.Happened()) {
            return false;
        }
        int count = 0;
        const Uint8* state = SDL_GetKeyboardState(&count);
        KeyboardStateFromSdl(state, count, keys);
        return true;
    }

    bool ReadMouse(DIMOUSESTATE2& state) override
    {
        if (!m_wheelWatched) {
            SDL_AddEventWatch(&SumWheelMovement, nullptr);
            m_wheelWatched = true;
        }
        if (m_mouseFocus.Happened()) {
            return false;
        }
        int x = 0;
        int y = 0;
        const Uint32 buttons = SDL_GetRelativeMouseState(&x, &y);
        state.lX = x;
        state.lY = y;
        state.lZ = g_wheelMovement;
        g_wheelMovement = 0;
        MouseButtonsFromSdl(buttons, state.rgbButtons);
        return true;
    }

private:
    FocusLoss m_keyboardFocus;
    FocusLoss m_mouseFocus;
    bool m_wheelWatched = false;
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
