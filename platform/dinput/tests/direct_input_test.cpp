/*
 * Tests the input objects against a scripted source, then the SDL translation functions against
 * hand-made key arrays and button masks. The fixture supplies the source and an input object, and
 * its Open yields devices that are ready to read, so most tests script some input and go straight
 * to GetDeviceState. The translation tests need neither a window nor SDL events, since those
 * functions work only on their arguments.
 */
#include "platform/dinput/dinput.h"
#include "platform/dinput/sdl_device_source.h"
#include "platform/dinput/tests/input_devices.h"
#include "platform/dinput/tests/scripted_device_source.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

using dinput::testing::ScriptedDeviceSource;

// The input object and devices of it, released at the end.
class Devices : public ::testing::Test {
protected:
    void TearDown() override { EXPECT_EQ(m_devices.Close(), 0u); }

    IDirectInputDevice8* Open(const GUID& guid, const DIDATAFORMAT& format) { return m_devices.Open(guid, format); }

    ScriptedDeviceSource m_source;
    dinput::testing::InputDevices m_devices;
    // Must stay declared after m_devices, since members are initialised in declaration order and
    // this one calls into it.
    IDirectInput8* m_input = m_devices.Input();
};

TEST(DirectInputCreate, OnlyTheVersionAndInterfaceItKnows)
{
    // Starts non-null, holding its own address, so the null check below proves that the failed
    // call cleared it.
    void* out = &out;
    EXPECT_EQ(DirectInput8Create(nullptr, 0x0700, IID_IDirectInput8A, &out, nullptr), DIERR_INVALIDPARAM);
    EXPECT_EQ(out, nullptr);
    // The version is right here, so the call gets past that check and fails on the interface, for
    // which any other GUID would do.
    EXPECT_EQ(DirectInput8Create(nullptr, DIRECTINPUT_VERSION, GUID_SysMouse, &out, nullptr), DIERR_NOINTERFACE);
    EXPECT_EQ(DirectInput8Create(nullptr, DIRECTINPUT_VERSION, IID_IDirectInput8A, nullptr, nullptr),
              DIERR_INVALIDPARAM);
}

TEST_F(Devices, OnlyTheSystemKeyboardAndMouseWithTheirOwnFormats)
{
    IDirectInputDevice8* device = nullptr;
    EXPECT_EQ(m_input->CreateDevice(IID_IDirectInput8A, &device, nullptr), DIERR_DEVICENOTREG);
    EXPECT_EQ(device, nullptr);

    ASSERT_EQ(m_input->CreateDevice(GUID_SysKeyboard, &device, nullptr), DI_OK);
    m_devices.Keep(device);
    EXPECT_EQ(device->Acquire(), DIERR_INVALIDPARAM) << "no format yet";
    // A refused format leaves the device as it was, so the keyboard still needs its own format
    // before Acquire can succeed.
    EXPECT_EQ(device->SetDataFormat(&c_dfDIMouse2), DIERR_INVALIDPARAM);
    EXPECT_EQ(device->SetDataFormat(&c_dfDIKeyboard), DI_OK);
    EXPECT_EQ(device->Acquire(), DI_OK);
    EXPECT_EQ(device->Acquire(), DI_NOEFFECT);
    BYTE keys[kKeyboardStateSize];
    // The device is acquired and has its format by now, so the size, 20 instead of 256, is the
    // only thing wrong.
    EXPECT_EQ(device->GetDeviceState(sizeof(DIMOUSESTATE2), keys), DIERR_INVALIDPARAM);
    EXPECT_EQ(device->GetDeviceState(sizeof(keys), nullptr), DIERR_INVALIDPARAM);
}

TEST_F(Devices, KeyboardReadsTheKeysByScanCodeWhileAcquired)
{
    IDirectInputDevice8* keyboard = Open(GUID_SysKeyboard, c_dfDIKeyboard);
    m_source.SetKey(DIK_ESCAPE, true);
    // 200 is an extended key, the up arrow: 72 + 128.
    m_source.SetKey(200, true);
    BYTE keys[kKeyboardStateSize] = {};
    ASSERT_EQ(keyboard->GetDeviceState(sizeof(keys), keys), DI_OK);
    EXPECT_EQ(keys[DIK_ESCAPE], 0x80);
    EXPECT_EQ(keys[200], 0x80);
    EXPECT_EQ(keys[2], 0);

    EXPECT_EQ(keyboard->Unacquire(), DI_OK);
    EXPECT_EQ(keyboard->GetDeviceState(sizeof(keys), keys), DIERR_NOTACQUIRED);
    EXPECT_EQ(keyboard->Unacquire(), DI_NOEFFECT);
}

TEST_F(Devices, LostInputUnacquiresUntilAcquiredAgain)
{
    IDirectInputDevice8* keyboard = Open(GUID_SysKeyboard, c_dfDIKeyboard);
    IDirectInputDevice8* mouse = Open(GUID_SysMouse, c_dfDIMouse2);
    m_source.loseKeyboard = true;
    BYTE keys[kKeyboardStateSize];
    EXPECT_EQ(keyboard->GetDeviceState(sizeof(keys), keys), DIERR_INPUTLOST);
    // The loss has already unacquired the device, so this read is turned down before it reaches
    // the source. Acquire alone then makes reading work again, which also shows that the script
    // reports a loss once.
    EXPECT_EQ(keyboard->GetDeviceState(sizeof(keys), keys), DIERR_NOTACQUIRED);
    EXPECT_EQ(keyboard->Acquire(), DI_OK);
    EXPECT_EQ(keyboard->GetDeviceState(sizeof(keys), keys), DI_OK);

    DIMOUSESTATE2 state;
    EXPECT_EQ(mouse->GetDeviceState(sizeof(state), &state), DI_OK) << "the mouse is a device of its own";
    m_source.loseMouse = true;
    EXPECT_EQ(mouse->GetDeviceState(sizeof(state), &state), DIERR_INPUTLOST);
    EXPECT_EQ(mouse->GetDeviceState(sizeof(state), &state), DIERR_NOTACQUIRED);
}

TEST_F(Devices, MouseReportsMotionSinceTheLastRead)
{
    IDirectInputDevice8* mouse = Open(GUID_SysMouse, c_dfDIMouse2);
    // The moves add up until a read takes them: 5 + 1 = 6 across, -3 + 1 = -2 down, and the wheel
    // stays at 120 because the second move leaves it out.
    m_source.Move(5, -3, 120);
    m_source.Move(1, 1);
    m_source.SetButton(1, true);
    DIMOUSESTATE2 state{};
    ASSERT_EQ(mouse->GetDeviceState(sizeof(state), &state), DI_OK);
    EXPECT_EQ(state.lX, 6);
    EXPECT_EQ(state.lY, -2);
    EXPECT_EQ(state.lZ, 120);
    EXPECT_EQ(state.rgbButtons[1], 0x80);
    ASSERT_EQ(mouse->GetDeviceState(sizeof(state), &state), DI_OK);
    EXPECT_EQ(state.lX, 0);
    EXPECT_EQ(state.lY, 0);
    EXPECT_EQ(state.lZ, 0);
    EXPECT_EQ(state.rgbButtons[1], 0x80) << "buttons are state, not motion";
}

TEST(SdlTranslation, KeysGiveTheirScanCodesExtendedKeysWithTheHighBit)
{
    Uint8 sdl[SDL_NUM_SCANCODES] = {};
    struct Case {
        SDL_Scancode key;
        int code;
    };
    // Extended keys are the base code plus 128: keypad Enter is 28 + 128 = 156 and right Ctrl is
    // 29 + 128 = 157.
    const Case cases[] = {{SDL_SCANCODE_ESCAPE, 1}, {SDL_SCANCODE_W, 17},         {SDL_SCANCODE_SPACE, 57},
                          {SDL_SCANCODE_F9, 67},    {SDL_SCANCODE_KP_ENTER, 156}, {SDL_SCANCODE_RCTRL, 157},
                          {SDL_SCANCODE_UP, 200},   {SDL_SCANCODE_DELETE, 211},   {SDL_SCANCODE_LGUI, 219}};
    for (const Case& c : cases) {
        sdl[c.key] = 1;
    }
    sdl[SDL_SCANCODE_F24] = 1;  // a key the PC keyboard does not have
    BYTE keys[kKeyboardStateSize];
    dinput::KeyboardStateFromSdl(sdl, SDL_NUM_SCANCODES, keys);
    int down = 0;
    for (BYTE key : keys) {
        down += key == 0x80;
    }
    // Ten keys were pressed but nine bytes are set: F24 has no code and is skipped. The exact
    // count also rules out stray bytes, which the loop below would not notice.
    EXPECT_EQ(down, static_cast<int>(std::size(cases)));
    for (const Case& c : cases) {
        EXPECT_EQ(keys[c.code], 0x80) << c.code;
    }

    // The array still holds the nine keys from above, so this shows that a null state clears it
    // and is not read.
    dinput::KeyboardStateFromSdl(nullptr, 0, keys);
    for (BYTE key : keys) {
        ASSERT_EQ(key, 0);
    }
}

TEST(SdlTranslation, ButtonsInTheOrderLeftRightMiddleThenSideButtons)
{
    BYTE buttons[8];
    // SDL's right button is number 3, yet it belongs in slot 1; X1 is number 4 and lands in slot
    // 3.
    dinput::MouseButtonsFromSdl(SDL_BUTTON_RMASK | SDL_BUTTON_X1MASK, buttons);
    const BYTE expected[8] = {0, 0x80, 0, 0x80, 0, 0, 0, 0};
    EXPECT_EQ(std::vector<BYTE>(buttons, buttons + 8), std::vector<BYTE>(expected, expected + 8));
    // The middle button, SDL number 2, moves to slot 2, while left goes to slot 0 and X2 to slot
    // 4. The same array is reused, so the right and X1 bytes must also return to 0.
    dinput::MouseButtonsFromSdl(SDL_BUTTON_MMASK | SDL_BUTTON_LMASK | SDL_BUTTON_X2MASK, buttons);
    const BYTE expected2[8] = {0x80, 0, 0x80, 0, 0x80, 0, 0, 0};
    EXPECT_EQ(std::vector<BYTE>(buttons, buttons + 8), std::vector<BYTE>(expected2, expected2 + 8));
}

}  // namespace
