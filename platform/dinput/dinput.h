#pragma once

#include "platform/win32/win32_types.h"

// The keyboard and mouse device interface the game reads its input through: immediate device state
// only (no event buffers, no cooperative levels). Keys are reported by their PC scan code (plus 0x80
// for an extended key) with bit 7 set while down; the mouse reports relative motion, wheel movement
// and eight buttons. Devices read from the installed device source (device_source.h).

constexpr DWORD DIRECTINPUT_VERSION = 0x0800;

// Results, with the values the platform gives them.
constexpr HRESULT DI_OK = 0;
constexpr HRESULT DI_NOEFFECT = 1;
constexpr HRESULT DIERR_NOTACQUIRED = static_cast<HRESULT>(0x8007000CU);
constexpr HRESULT DIERR_INPUTLOST = static_cast<HRESULT>(0x8007001EU);
constexpr HRESULT DIERR_INVALIDPARAM = static_cast<HRESULT>(0x80070057U);
constexpr HRESULT DIERR_NOINTERFACE = static_cast<HRESULT>(0x80004002U);
constexpr HRESULT DIERR_DEVICENOTREG = static_cast<HRESULT>(0x80040154U);
constexpr HRESULT DIERR_OUTOFMEMORY = static_cast<HRESULT>(0x8007000EU);

struct GUID {
    DWORD Data1;
    WORD Data2;
    WORD Data3;
    BYTE Data4[8];
};

extern const GUID IID_IDirectInput8A;
extern const GUID GUID_SysKeyboard;
extern const GUID GUID_SysMouse;

// Scan codes the game names in its code.
constexpr int DIK_ESCAPE = 0x01;
constexpr int DIK_F1 = 0x3B;
constexpr int DIK_F2 = 0x3C;
constexpr int DIK_F3 = 0x3D;
constexpr int DIK_F4 = 0x3E;
constexpr int DIK_F5 = 0x3F;
constexpr int DIK_F6 = 0x40;
constexpr int DIK_F7 = 0x41;
constexpr int DIK_F8 = 0x42;
constexpr int DIK_F9 = 0x43;

// Mouse state: motion since the previous read, wheel movement (120 a notch, positive away from the
// player) and buttons left, right, middle, then the side and further buttons; bit 7 = down.
struct DIMOUSESTATE2 {
    LONG lX;
    LONG lY;
    LONG lZ;
    BYTE rgbButtons[8];
};
static_assert(sizeof(DIMOUSESTATE2) == 20, "the mouse state is 20 bytes");

constexpr DWORD kKeyboardStateSize = 256;

// A device's state format: the 256 key bytes or the 20-byte mouse state.
struct DIDATAFORMAT {
    DWORD dwDataSize;
};

extern const DIDATAFORMAT c_dfDIKeyboard;
extern const DIDATAFORMAT c_dfDIMouse2;

class IDirectInputDevice8 {
public:
    // The keyboard takes only the keyboard format, the mouse only the mouse format.
    virtual HRESULT SetDataFormat(const DIDATAFORMAT* format) = 0;
    // DI_NOEFFECT when already acquired; DIERR_INVALIDPARAM before a format is set.
    virtual HRESULT Acquire() = 0;
    virtual HRESULT Unacquire() = 0;
    // `size` must be the format's size. DIERR_NOTACQUIRED while not acquired; DIERR_INPUTLOST when the
    // input was taken away since the last read, which also unacquires the device.
    virtual HRESULT GetDeviceState(DWORD size, void* data) = 0;
    // Drops one reference; the device is freed at the last. Answers the references left.
    virtual DWORD Release() = 0;

protected:
    virtual ~IDirectInputDevice8() = default;
};

class IDirectInput8 {
public:
    // The system keyboard or the system mouse; DIERR_DEVICENOTREG for any other device.
    virtual HRESULT CreateDevice(const GUID& device, IDirectInputDevice8** out, void* outer) = 0;
    virtual DWORD Release() = 0;

protected:
    virtual ~IDirectInput8() = default;
};

// Creates the input object: version DIRECTINPUT_VERSION and interface IID_IDirectInput8A only.
HRESULT DirectInput8Create(HINSTANCE instance, DWORD version, const GUID& interfaceId, void** out, void* outer);
