// The played level with the desktop's own mouse: the hand moves it as a player does, past the screen's
// edges, and the view follows.

#include "game/tests/display/played_level_fixture.h"
#include "physics/spatial_helpers.h"
#include "platform/dinput/device_source.h"
#include "platform/win32/message_queue.h"
#include "platform/win32/tests/desktop_hand.h"
#include "platform/win32/window.h"
#include "presentation/cameras/camera_entity.h"
#include "presentation/cameras/camera_manager.h"
#include "presentation/ui/ui_entity.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace gd::test {
namespace {

constexpr int kKeyEscape = 1;

class PlayedLevelWithTheDesktopsMouse : public PlayedLevel {
protected:
    // What the desktop did reaches the game's window, then the game runs a frame.
    void DesktopFrame()
    {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            DispatchMessageA(&message);
        }
        Frames(1);
    }

    static bool MouseCaptured() { return SDL_GetRelativeMouseMode() == SDL_TRUE; }

    win32::testing::DesktopHand m_hand;
};

TEST_F(PlayedLevelWithTheDesktopsMouse, TurningTheMouseFurtherThanTwoScreenWidthsKeepsTurningTheView)
{
    ASSERT_TRUE(m_hand.IsOpen());
    ASSERT_NE(StartAndSpawn(), nullptr);
    // Shown on top, the window takes the desktop's focus.
    ShowWindow(m_window, SW_SHOW);
    for (int frame = 0; frame < 30; ++frame) {
        DesktopFrame();
    }
    EXPECT_TRUE(MouseCaptured()) << "in play the cursor is hidden and the mouse captured";

    // The desktop's mouse in place of the scripted one, for three screen widths to the right.
    dinput::DeviceSource* scripted = dinput::SetDeviceSource(nullptr);
    const CCameraEntity& view = *m_game.pCameraManager->GetCurrentView();
    float yaw = Yaw(view.vViewDirection);
    float turned = 0.0f;
    std::vector<float> turnedPerScreen;
    for (int screen = 0; screen < 3; ++screen) {
        const float before = turned;
        m_hand.MoveMouseBy(m_hand.ScreenWidth(), 0, 16, [&] {
            DesktopFrame();
            const float now = Yaw(view.vViewDirection);
            turned += YawChange(yaw, now);
            yaw = now;
        });
        turnedPerScreen.push_back(std::fabs(turned - before) * kDegreesPerRadian);
    }
    dinput::SetDeviceSource(scripted);
    ASSERT_GT(turnedPerScreen[0], 30.0f) << "the first screen width turns the view";
    for (std::size_t screen = 1; screen < turnedPerScreen.size(); ++screen) {
        EXPECT_GT(turnedPerScreen[screen], 0.8f * turnedPerScreen[0])
            << "screen width " << screen + 1 << " turned it " << turnedPerScreen[screen] << " degrees, the first "
            << turnedPerScreen[0];
    }

    // The menus let the pointer go, and so does the level's end.
    Hold(kKeyEscape, 5);
    ASSERT_TRUE(GetUIEntity().bMenusOpen);
    EXPECT_FALSE(MouseCaptured()) << "the menus show the cursor";
    m_game.EndGame(true, 0.0f);
    DesktopFrame();
    EXPECT_FALSE(MouseCaptured()) << "after the game's end";
}

}  // namespace
}  // namespace gd::test
