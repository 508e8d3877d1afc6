/*
 * Implements the keyboard and mouse objects behind DirectInput8Create as a small state machine
 * over the current DeviceSource. Each Device is bound at creation to one of two format constants,
 * whose address also tells a keyboard from a mouse. A caller sets the format, acquires, then polls
 * GetDeviceState; a failed read puts the device back to unacquired until Acquire is called again.
 */
#include "platform/dinput/device_source.h"
#include "platform/dinput/dinput.h"

#include <cstring>
#include <new>

const GUID IID_IDirectInput8A = {0xBF798030, 0x483A, 0x4DA2, {0xAA, 0x99, 0x5D, 0x64, 0xED, 0x36, 0x97, 0x00}};
const GUID GUID_SysMouse = {0x6F1D2B60, 0xD5A0, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const GUID GUID_SysKeyboard = {0x6F1D2B61, 0xD5A0, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};

// These are matched by address, not by content: a caller's own DIDATAFORMAT with the same size is
// refused by SetDataFormat.
const DIDATAFORMAT c_dfDIKeyboard = {kKeyboardStateSize};
const DIDATAFORMAT c_dfDIMouse2 = {sizeof(DIMOUSESTATE2)};

namespace {

bool SameGuid(const GUID& a, const GUID& b)
{
    return a.Data1 == b.Data1 && a.Data2 == b.Data2 && a.Data3 == b.Data3 &&
           std::memcmp(a.Data4, b.Data4, sizeof(a.Data4)) == 0;
}

// Reference counting shared by the input object and its devices.
template <class Interface> class Counted : public Interface {
public:
    DWORD Release() override
    {
        // The count is kept in a local because the member no longer exists after `delete this`.
        const DWORD left = --m_references;
        if (left == 0) {
            delete this;
        }
        return left;
    }

private:
    DWORD m_references = 1;
};

class Device final : public Counted<IDirectInputDevice8> {
public:
    explicit Device(const DIDATAFORMAT& format) : m_format(format) {}

    HRESULT SetDataFormat(const DIDATAFORMAT* format) override
    {
        if (format != &m_format) {
            return DIERR_INVALIDPARAM;
        }
        m_formatSet = true;
        return DI_OK;
    }

    HRESULT Acquire() override
    {
        if (!m_formatSet) {
            return DIERR_INVALIDPARAM;
        }
        if (m_acquired) {
            return DI_NOEFFECT;
        }
        m_acquired = true;
        return DI_OK;
    }

    HRESULT Unacquire() override
    {
        if (!m_acquired) {
            return DI_NOEFFECT;
        }
        m_acquired = false;
        return DI_OK;
    }

    HRESULT GetDeviceState(DWORD size, void* data) override
    {
        // The size must match exactly because Read copies the full 256 or 20 bytes without knowing
        // the buffer. These checks come before the acquired check, so a wrong size gives
        // DIERR_INVALIDPARAM even on an unacquired device.
        if (!data || !m_formatSet || size != m_format.dwDataSize) {
            return DIERR_INVALIDPARAM;
        }
        if (!m_acquired) {
            return DIERR_NOTACQUIRED;
        }
        if (!Read(data)) {
            m_acquired = false;
            return DIERR_INPUTLOST;
        }
        return DI_OK;
    }

private:
    bool Read(void* data) const
    {
        // Looked up on every read, so a source installed after the device was created takes effect
        // at the next read.
        dinput::DeviceSource& source = dinput::CurrentDeviceSource();
        if (&m_format == &c_dfDIKeyboard) {
            // Filled locally first, so the caller's buffer stays unchanged when the source reports
            // a loss.
            BYTE keys[kKeyboardStateSize] = {};
            if (!source.ReadKeyboard(keys)) {
                return false;
            }
            std::memcpy(data, keys, sizeof(keys));
            return true;
        }
        DIMOUSESTATE2 mouse{};
        if (!source.ReadMouse(mouse)) {
            return false;
        }
        std::memcpy(data, &mouse, sizeof(mouse));
        return true;
    }

    const DIDATAFORMAT& m_format;
    bool m_formatSet = false;
    bool m_acquired = false;
};

// Keeps no list of its devices, and they hold no reference to it, so either side may be released
// first.
class DirectInput final : public Counted<IDirectInput8> {
public:
    HRESULT CreateDevice(const GUID& device, IDirectInputDevice8** out, void* /*outer*/) override
    {
        if (!out) {
            return DIERR_INVALIDPARAM;
        }
        *out = nullptr;
        const DIDATAFORMAT* format = SameGuid(device, GUID_SysKeyboard) ? &c_dfDIKeyboard
                                     : SameGuid(device, GUID_SysMouse)  ? &c_dfDIMouse2
                                                                        : nullptr;
        if (!format) {
            return DIERR_DEVICENOTREG;
        }
        *out = new (std::nothrow) Device(*format);
        return *out ? DI_OK : DIERR_OUTOFMEMORY;
    }
};

}  // namespace

HRESULT DirectInput8Create(HINSTANCE /*instance*/, DWORD version, const GUID& interfaceId, void** out, void* /*outer*/)
{
    if (!out) {
        return DIERR_INVALIDPARAM;
    }
    *out = nullptr;
    if (version != DIRECTINPUT_VERSION) {
        return DIERR_INVALIDPARAM;
    }
    if (!SameGuid(interfaceId, IID_IDirectInput8A)) {
        return DIERR_NOINTERFACE;
    }
    // Converted to IDirectInput8* before it becomes a void*, so that the caller can cast the
    // pointer back to that interface.
    IDirectInput8* input = new (std::nothrow) DirectInput();
    *out = input;
    return input ? DI_OK : DIERR_OUTOFMEMORY;
}
