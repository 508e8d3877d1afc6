#pragma once

#include "platform/dinput/dinput.h"

#include <gtest/gtest.h>

#include <vector>

// Test support: the input object and the devices opened from it, all released together. A step that
// fails fails the test.
namespace dinput::testing {

class InputDevices {
public:
    InputDevices()
    {
        void* created = nullptr;
        EXPECT_EQ(DirectInput8Create(nullptr, DIRECTINPUT_VERSION, IID_IDirectInput8A, &created, nullptr), DI_OK);
        m_input = static_cast<IDirectInput8*>(created);
    }
    ~InputDevices() { Close(); }
    InputDevices(const InputDevices&) = delete;
    InputDevices& operator=(const InputDevices&) = delete;

    IDirectInput8* Input() const { return m_input; }

    // The system keyboard or mouse with its format set, acquired.
    IDirectInputDevice8* Open(const GUID& guid, const DIDATAFORMAT& format)
    {
        IDirectInputDevice8* device = nullptr;
        EXPECT_EQ(m_input->CreateDevice(guid, &device, nullptr), DI_OK);
        if (!device) {
            return nullptr;
        }
        Keep(device);
        EXPECT_EQ(device->SetDataFormat(&format), DI_OK);
        EXPECT_EQ(device->Acquire(), DI_OK);
        return device;
    }

    // A device made elsewhere, released with the others.
    void Keep(IDirectInputDevice8* device) { m_devices.push_back(device); }

    // Releases the devices, then the input object: the references to it left (0 once nothing holds it).
    DWORD Close()
    {
        for (IDirectInputDevice8* device : m_devices) {
            device->Release();
        }
        m_devices.clear();
        const DWORD left = m_input ? m_input->Release() : 0;
        m_input = nullptr;
        return left;
    }

private:
    IDirectInput8* m_input = nullptr;
    std::vector<IDirectInputDevice8*> m_devices;
};

}  // namespace dinput::testing
