#include "platform/dinput/tests/display/focused_window_test.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

constexpr BYTE kDown = 0x80;
constexpr int kKeyW = 0x11;

// The keyboard and the mouse over the focused window, read as the game reads them, once a frame; the
// hand clicks and taps between two reads.
class QuickPresses : public dinput::testing::FocusedWindowTest {
protected:
    void SetUp() override
    {
        FocusedWindowTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        m_keyboard = OpenDevice(GUID_SysKeyboard, c_dfDIKeyboard);
        m_mouse = OpenDevice(GUID_SysMouse, c_dfDIMouse2);
        ASSERT_NE(m_keyboard, nullptr);
        ASSERT_NE(m_mouse, nullptr);
        m_hand.PlaceMouse(250, 200);
        PumpFor(std::chrono::milliseconds(50));
    }

    // Lets the hand's presses and releases all reach the window: a frame's worth of pumping.
    static void PumpFor(std::chrono::milliseconds time)
    {
        const auto end = std::chrono::steady_clock::now() + time;
        while (std::chrono::steady_clock::now() < end) {
            Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    struct SRead {
        bool keyW;
        bool leftButton;
    };
    SRead Read()
    {
        BYTE keys[kKeyboardStateSize] = {};
        DIMOUSESTATE2 mouse{};
        EXPECT_EQ(m_keyboard->GetDeviceState(sizeof(keys), keys), DI_OK);
        EXPECT_EQ(m_mouse->GetDeviceState(sizeof(mouse), &mouse), DI_OK);
        return {(keys[kKeyW] & kDown) != 0, (mouse.rgbButtons[0] & kDown) != 0};
    }

    IDirectInputDevice8* m_keyboard = nullptr;
    IDirectInputDevice8* m_mouse = nullptr;
};

TEST_F(QuickPresses, AClickAndATapBetweenTwoReadsAreSeenDownOnceThenUp)
{
    const SRead before = Read();
    ASSERT_FALSE(before.keyW);
    ASSERT_FALSE(before.leftButton);

    // Each press is let go at once, in far less than a frame, as a quick click or tap is.
    m_hand.SetButton(1, true);
    m_hand.SetButton(1, false);
    m_hand.SetKey(XK_w, true);
    m_hand.SetKey(XK_w, false);
    PumpFor(std::chrono::milliseconds(100));
    const SRead pressed = Read();
    EXPECT_TRUE(pressed.keyW) << "the tap of W";
    EXPECT_TRUE(pressed.leftButton) << "the click";

    const SRead released = Read();
    EXPECT_FALSE(released.keyW);
    EXPECT_FALSE(released.leftButton);
}

TEST_F(QuickPresses, AHeldKeyAndButtonStayDownAndGoUpAtTheirRelease)
{
    Read();
    m_hand.SetButton(1, true);
    m_hand.SetKey(XK_w, true);
    PumpFor(std::chrono::milliseconds(100));
    for (int read = 0; read < 3; ++read) {
        const SRead held = Read();
        EXPECT_TRUE(held.keyW) << read;
        EXPECT_TRUE(held.leftButton) << read;
    }
    m_hand.SetButton(1, false);
    m_hand.SetKey(XK_w, false);
    PumpFor(std::chrono::milliseconds(100));
    const SRead released = Read();
    EXPECT_FALSE(released.keyW);
    EXPECT_FALSE(released.leftButton);
}

}  // namespace
