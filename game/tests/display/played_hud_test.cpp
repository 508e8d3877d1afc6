// The HUD over the played sample level, in process on the staged content: the Repair/Use prompt and
// the repair bar at a building not yet captured, the objectives on Tab and their fading, and the
// HUD's text after the in-game menu has come and gone.

#include "game/tests/display/hud_frame_watch.h"
#include "game/tests/display/played_level_fixture.h"
#include "presentation/ui/menu_labels.h"
#include "world/spawn_point.h"

#include <gtest/gtest.h>

#include <string>

namespace gd {
namespace {

using namespace test;

constexpr int kKeyEscape = 1;
constexpr int kKeyTab = 15;
constexpr int kRepairButton = 1;
constexpr int kSecond = 60;
constexpr float kDrawStep = 0.25f;
constexpr const char* kFirstObjectiveLine =
    "Capture a fuel depot and escort its tanker to the crossing: 0 of 2 rescued.";
// The level's first goal, drawn in green at the top right of every frame.
constexpr D3DCOLOR kGoalGreen = 0x40FF40;

class PlayedHud : public PlayedLevel {
protected:
    void TearDown() override
    {
        if (m_game.pWorld) {
            m_game.pWorld->hud.SetPainter(nullptr);
        }
        PlayedLevel::TearDown();
    }
    CRoadWarrior* Start()
    {
        CRoadWarrior* car = StartAndSpawn();
        if (car) {
            m_game.pWorld->hud.SetPainter(&m_watch);
        }
        return car;
    }
    void Tap(int key)
    {
        m_keys.SetKey(key, true);
        Frames(2);
        m_keys.SetKey(key, false);
        Frames(2);
    }
    // Pixels of the goal's green in the frame the HUD draws next.
    int GoalPixelsInNextFrame()
    {
        m_watch.bReadPicture = true;
        Frames(1);
        m_watch.bReadPicture = false;
        int count = 0;
        for (const D3DCOLOR pixel : m_watch.picture.pixels) {
            count += d3d9::testing::ColourNear(pixel & 0xFFFFFF, kGoalGreen, 24) ? 1 : 0;
        }
        return count;
    }

    CHudFrameWatch m_watch;
};

TEST_F(PlayedHud, BesideABuildingNotYetCapturedThePromptNamesTheRepairButtonAndHoldingItShowsTheRepairBar)
{
    CRoadWarrior* car = Start();
    ASSERT_NE(car, nullptr);
    CSpawnPoint& factory = *m_game.pWorld->spawnPoints.at(1);
    ASSERT_FALSE(factory.GetIsActivated());
    car->Reset();
    Vec3 forecourt = factory.position;
    ASSERT_TRUE(m_game.pWorld->SpawnPlayer(0, forecourt));
    Frames(2 * kSecond);
    EXPECT_NE(m_watch.FindText("Press MOUSE2 to repair building"), nullptr);
    EXPECT_TRUE(m_watch.DrewQuadOf("spanner"));
    EXPECT_FALSE(m_watch.DrewQuadOf("progressbarol")) << "no bar before the button is held";

    m_keys.SetButton(kRepairButton, true);
    Frames(kSecond);
    EXPECT_GT(car->buildingRepairProgress, 0.0f);
    EXPECT_TRUE(m_watch.DrewQuadOf("progressbarol"));
    EXPECT_TRUE(m_watch.DrewQuadOf("progressbar"));
    m_keys.SetButton(kRepairButton, false);
}

TEST_F(PlayedHud, TabShowsTheObjectivesWhichFadeInTheirTenthSecondAndThenGo)
{
    ASSERT_NE(Start(), nullptr);
    m_game.pWorld->hud.ClearMessages();
    Tap(kKeyTab);
    const SWatchedText* line = m_watch.FindText(kFirstObjectiveLine);
    ASSERT_NE(line, nullptr) << "Tab shows the objectives";
    EXPECT_EQ(line->colour.a, 255);
    // Lines age by the time between drawn pictures, which the world hands the HUD.
    const auto drawFor = [this](float seconds) {
        for (float drawn = 0.0f; drawn < seconds; drawn += kDrawStep) {
            m_game.Draw(kDrawStep);
        }
    };
    drawFor(8.5f);
    line = m_watch.FindText(kFirstObjectiveLine);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->colour.a, 255) << "opaque until nine seconds";
    drawFor(1.0f);
    line = m_watch.FindText(kFirstObjectiveLine);
    ASSERT_NE(line, nullptr);
    EXPECT_LT(line->colour.a, 255) << "fading in the tenth second";
    drawFor(1.0f);
    EXPECT_EQ(m_watch.FindText(kFirstObjectiveLine), nullptr) << "gone after ten seconds";
}

TEST_F(PlayedHud, TheInGameMenuOpenedAndClosedTwentyTimesLeavesTheHudDrawingItsText)
{
    ASSERT_NE(Start(), nullptr);
    Frames(10);
    const int before = GoalPixelsInNextFrame();
    ASSERT_GT(before, 20) << "the first goal's text shows";

    CUIEntity& menus = GetUIEntity();
    for (int time = 0; time < 20; ++time) {
        Tap(kKeyEscape);
        ASSERT_TRUE(menus.bMenusOpen) << "ESC opens the menu, time " << time;
        menus.OnMenuLabel(menus.MessageLabel(kLabelNextResumeGame));
        Frames(1);
        menus.OnMenuLabel(menus.MessageLabel(kLabelChangeFrame));
        Frames(1);
        ASSERT_FALSE(menus.bMenusOpen) << "resuming closes it, time " << time;
    }
    Frames(10);
    // The scene behind the text moves a little meanwhile.
    EXPECT_GT(GoalPixelsInNextFrame(), before * 9 / 10) << "the goal's text still shows";
}

}  // namespace
}  // namespace gd
