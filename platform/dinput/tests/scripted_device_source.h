#pragma once

#include "platform/dinput/device_source.h"

#include <cstring>

// A keyboard and mouse for tests, installed for the object's lifetime: the test sets keys, buttons and
// motion; motion and wheel count from the last read, as the platform's do. A read can be made to
// report lost input.
namespace dinput::testing {

class ScriptedDeviceSource : public DeviceSource {
public:
    ScriptedDeviceSource() : m_previous(SetDeviceSource(this)) {}
    ~ScriptedDeviceSource() override { SetDeviceSource(m_previous); }
    ScriptedDeviceSource(const ScriptedDeviceSource&) = delete;
    ScriptedDeviceSource& operator=(const ScriptedDeviceSource&) = delete;

    void SetKey(int code, bool down) { m_keys[code] = down ? 0x80 : 0; }
    void SetButton(int button, bool down) { m_mouse.rgbButtons[button] = down ? 0x80 : 0; }
    void Move(LONG x, LONG y, LONG wheel = 0)
    {
        m_mouse.lX += x;
        m_mouse.lY += y;
        m_mouse.lZ += wheel;
    }

    bool ReadKeyboard(BYTE (&keys)[kKeyboardStateSize]) override
    {
        ++keyboardReads;
        if (loseKeyboard) {
            loseKeyboard = false;
            return false;
        }
        std::memcpy(keys, m_keys, sizeof(m_keys));
        return true;
    }

    bool ReadMouse(DIMOUSESTATE2& state) override
    {
        ++mouseReads;
        if (loseMouse) {
            loseMouse = false;
            return false;
        }
        state = m_mouse;
        m_mouse.lX = m_mouse.lY = m_mouse.lZ = 0;
        return true;
    }

    // The next read of the device reports lost input.
    bool loseKeyboard = false;
    bool loseMouse = false;
    int keyboardReads = 0;
    int mouseReads = 0;

private:
    BYTE m_keys[kKeyboardStateSize] = {};
    DIMOUSESTATE2 m_mouse{};
    DeviceSource* m_previous;
};

}  // namespace dinput::testing
