#pragma once

#include "platform/dinput/device_source.h"

#include <cstring>

// A keyboard and mouse for tests, installed for the object's lifetime: the test sets keys, buttons and
// motion; motion and wheel count from the last read, as the platform's do. A read can be made to
// report lost input.
namespace dinput::testing {

class ScriptedDeviceSource : public DeviceSource {
public:
    ScriptedDeviceSource() : previous_(SetDeviceSource(this)) {}
    ~ScriptedDeviceSource() override { SetDeviceSource(previous_); }
    ScriptedDeviceSource(const ScriptedDeviceSource&) = delete;
    ScriptedDeviceSource& operator=(const ScriptedDeviceSource&) = delete;

    void SetKey(int code, bool down) { keys_[code] = down ? 0x80 : 0; }
    void SetButton(int button, bool down) { mouse_.rgbButtons[button] = down ? 0x80 : 0; }
    void Move(LONG x, LONG y, LONG wheel = 0)
    {
        mouse_.lX += x;
        mouse_.lY += y;
        mouse_.lZ += wheel;
    }

    bool ReadKeyboard(BYTE (&keys)[kKeyboardStateSize]) override
    {
        ++keyboardReads;
        if (loseKeyboard) {
            loseKeyboard = false;
            return false;
        }
        std::memcpy(keys, keys_, sizeof(keys_));
        return true;
    }

    bool ReadMouse(DIMOUSESTATE2& state) override
    {
        ++mouseReads;
        if (loseMouse) {
            loseMouse = false;
            return false;
        }
        state = mouse_;
        mouse_.lX = mouse_.lY = mouse_.lZ = 0;
        return true;
    }

    // The next read of the device reports lost input.
    bool loseKeyboard = false;
    bool loseMouse = false;
    int keyboardReads = 0;
    int mouseReads = 0;

private:
    BYTE keys_[kKeyboardStateSize] = {};
    DIMOUSESTATE2 mouse_{};
    DeviceSource* previous_;
};

}  // namespace dinput::testing
