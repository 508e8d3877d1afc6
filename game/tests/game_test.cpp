#include "game/game.h"

#include "script/tests/script_test_folder.h"
#include "skel/shell_state.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

TEST(GameInitialise, RunsTheSetupScriptsAndTakesTheWindowFromTheOptions)
{
    ScriptTestFolder folder;
    folder.CopyGameScripts();
    folder.Write("scripts/UserConfig.lua",
                 "SetElement(\"screenWidth\", 800)\nSetElement(\"screenHeight\", 600)\n"
                 "SetElement(\"fullScreen\", false)\n");

    ASSERT_TRUE(GetGame().OnInitialise());
    const SShellState& shell = GetShellState();
    EXPECT_EQ(shell.clientWidth, 800);
    EXPECT_EQ(shell.clientHeight, 600);
    EXPECT_EQ(shell.windowRecord.fullScreen, 0);
    EXPECT_STREQ(shell.title, "Korvath");
}

TEST(GameInitialise, DefaultOptionsGiveA1024By768FullScreenWindow)
{
    ScriptTestFolder folder;
    folder.CopyGameScripts();

    ASSERT_TRUE(GetGame().OnInitialise());
    const SShellState& shell = GetShellState();
    EXPECT_EQ(shell.clientWidth, 1024);
    EXPECT_EQ(shell.clientHeight, 768);
    EXPECT_EQ(shell.windowRecord.fullScreen, 1);
}

TEST(GameInitialise, AMissingSetupScriptStopsTheStart)
{
    ScriptTestFolder folder;
    folder.CopyGameScripts();
    std::filesystem::remove(folder.Root() / "scripts" / "Weapons.lua");

    testing::internal::CaptureStderr();
    EXPECT_FALSE(GetGame().OnInitialise());
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_NE(report.find("Cannot initialize scripting system."), std::string::npos) << report;
}

TEST(GameCommandLine, LaterArgumentsDecideAndAnEmptyJoinHostChangesNothing)
{
    struct Case {
        std::vector<std::string> arguments;
        EStartMode mode;
        std::string host;
    };
    const Case cases[] = {
        {{}, kStartModeNone, ""},
        {{"-single"}, kStartModeSinglePlayer, ""},
        {{"-single", "-server"}, kStartModeServer, ""},
        {{"-server", "-single"}, kStartModeSinglePlayer, ""},
        {{"-join=10.0.0.7"}, kStartModeJoin, "10.0.0.7"},
        {{"-join="}, kStartModeNone, ""},
        {{"-join"}, kStartModeNone, ""},
        {{"-vms"}, kStartModeNone, ""},
        {{"--single-player"}, kStartModeSinglePlayer, ""},
    };
    for (const Case& c : cases) {
        CGame game;
        for (const std::string& argument : c.arguments) game.ParseCommandLine(argument);
        EXPECT_EQ(game.GetStartMode(), c.mode) << testing::PrintToString(c.arguments);
        EXPECT_EQ(game.GetJoinHost(), c.host) << testing::PrintToString(c.arguments);
    }
}

}  // namespace
