#pragma once

#include "platform/dinput/dinput.h"

// Where the input devices get their state: the platform's keyboard and mouse unless a test installs
// a source of its own (a scripted keyboard and mouse).
namespace dinput {

class DeviceSource {
public:
    virtual ~DeviceSource() = default;
    // Fills the 256 key bytes; false when the keyboard was taken from the program since the last read.
    virtual bool ReadKeyboard(BYTE (&keys)[kKeyboardStateSize]) = 0;
    // Fills the mouse state, motion since the last read; false when the mouse was taken away.
    virtual bool ReadMouse(DIMOUSESTATE2& state) = 0;
};

// Installs the source the devices read from and returns the previous one; null restores the platform's.
DeviceSource* SetDeviceSource(DeviceSource* source);
DeviceSource& CurrentDeviceSource();

}  // namespace dinput
