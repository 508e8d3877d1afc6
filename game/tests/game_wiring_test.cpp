/*
 * Checks that InstallGameWiring connects separately built parts: mouse settings pass between the
 * configuration and the input in both directions, the overlay keys' neighbour drives the
 * multiplayer object, and the script host offers the API that the game's scripts need when the
 * configuration loads them.
 */
#include "game/game_wiring.h"

#include "base/config_system.h"
#include "base/input_neighbours.h"
#include "game/input.h"
#include "net/multiplayer.h"
#include "script/scripting.h"
#include "script/tests/script_test_folder.h"

#include <gtest/gtest.h>

namespace {

TEST(GameWiring, TheConfigurationsMouseSettingsAreTheInputs)
{
    gd::InstallGameWiring();
    gd::CConfigSystem config;
    config.SetMouseProperties(0.25f, true);
    EXPECT_EQ(gd::GetInput()->GetMouseSensitivity(), 0.25f);
    EXPECT_TRUE(gd::GetInput()->GetInvertMouse());

    // The way back: values set on the input appear in the text the configuration formats, so both
    // sides work on one setting.
    gd::GetInput()->SetMouseSensitivity(0.5f);
    gd::GetInput()->SetInvertMouse(false);
    EXPECT_EQ(
        config.FormatKeyBindings(),
        "function LoadKeys(config)\nend\nfunction LoadMouse(config)\n\tconfig:SetMouseProperties(0.5, false)\nend\n");
}

TEST(GameWiring, TheOverlayKeysStepTheFacadesModeAndPeer)
{
    gd::InstallGameWiring();
    gd::CMultiplayer& multiplayer = gd::GetMultiplayer();
    multiplayer.Shutdown();
    const netlib::SPeerId peer{7, 6005, 0};
    ASSERT_TRUE(multiplayer.AddPeer(peer));
    const int mode = multiplayer.GetStatisticsMode();
    gd::GetInputNeighbours().pMultiplayer->CycleStatisticsMode();
    // The mode wraps after 2: a step from 1 gives 2, and a step from 2 gives -1.
    EXPECT_EQ(multiplayer.GetStatisticsMode(), mode == 2 ? -1 : mode + 1);
    gd::GetInputNeighbours().pMultiplayer->SelectNextPeer();
    EXPECT_EQ(multiplayer.GetSelectedPeer(), peer);
    multiplayer.RemovePeer(peer);
}

TEST(GameWiring, TheHostRegistersTheGameApiAndTheConfigurationReadsTheGameScripts)
{
    ScriptTestFolder folder;
    folder.CopyGameScripts();
    gd::InstallGameWiring();
    ASSERT_TRUE(gd::GetScripting().Init());
    RunLua("assert(CConfig ~= nil and CWorld ~= nil, 'the game API is not registered')");
    gd::CConfigSystem config;
    ASSERT_TRUE(config.LoadConfig());
    int width = 0;
    EXPECT_TRUE(config.GetElementInt("screenWidth", &width));
    EXPECT_EQ(width, 1024);
}

}  // namespace
