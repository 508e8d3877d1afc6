#pragma once

#include "platform/dinput/device_source.h"

#include <cstdint>

// The platform's keyboard and mouse, read from SDL's keyboard state and relative mouse motion. The
// shell's message loop pumps SDL's events; these reads only take the state that pumping left.
namespace dinput {

DeviceSource& SdlDeviceSource();

// The key bytes of SDL's keyboard state (`count` entries by SDL scancode, non-zero while down).
void KeyboardStateFromSdl(const std::uint8_t* sdlKeys, int count, BYTE (&keys)[kKeyboardStateSize]);
// The eight button bytes of SDL's button mask (bit n-1 for SDL button n).
void MouseButtonsFromSdl(std::uint32_t sdlButtons, BYTE (&buttons)[8]);

}  // namespace dinput
