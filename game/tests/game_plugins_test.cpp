/*
 * Checks in which order the engine's plug-ins and the game's own attach, and what happens when one
 * of them cannot. The first test starts the engine by hand and sends only the attach event, then
 * reads the order from the offsets the registries report. The second goes through the game's full
 * engine start with a handler that leaves the atomics no room, and looks at how far the attach
 * came. The plug-in registries are shared by the process, so both tests undo what they did to the
 * engine before they end.
 */
#include "base/config_system.h"
#include "engine/core/engine.h"
#include "engine/world/atomic.h"
#include "engine/world/material.h"
#include "engine/world/material_effects.h"
#include "engine/world/normal_map.h"
#include "engine/world/particle.h"
#include "engine/world/user_data.h"
#include "engine/world/world_registries.h"
#include "game/game.h"
#include "platform/win32/window.h"
#include "script/tests/script_test_folder.h"
#include "skel/shell_dispatch.h"
#include "world/level_world_plugin.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace gd {

namespace {

// 4 MiB, handed to the engine when a test starts it directly.
constexpr std::int32_t kArenaBytes = 0x400000;

class GamePlugins : public testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("SKARNHOLM_VIDEO", "null", 1);
        m_folder.CopyGameScripts();
    }

    ScriptTestFolder m_folder;
    CGame& m_game = GetGame();
};

// The order shows in the areas the plug-ins take in the objects they extend: the game's own plug-in
// extends the engine, worlds and world sectors between the world's attach and the normal maps.
TEST_F(GamePlugins, AttachInOrderWithNormalMapsUnlessTheOptionsTurnThemOff)
{
    // The third row removes the line altogether: normal maps are on unless an option says
    // otherwise.
    struct Case {
        const char* option;  // the line the default options hold, or none
        bool normalMaps;
    };
    const Case cases[] = {
        {"SetElement(\"normalMapping\", true)\n", true},
        {"SetElement(\"normalMapping\", false)\n", false},
        {nullptr, true},
    };
    const std::string defaults = m_folder.Read("scripts/DefaultConfig.lua");
    const std::string line = "SetElement(\"normalMapping\", true)\n";
    const std::size_t at = defaults.find(line);
    // The position is used by each row's replace, which would throw on npos.
    ASSERT_NE(at, std::string::npos);
    for (const Case& c : cases) {
        // Each row edits a fresh copy of the original text, so the position found above stays
        // right and no row sees another's change.
        std::string options = defaults;
        options.replace(at, line.size(), c.option ? c.option : "");
        m_folder.Write("scripts/DefaultConfig.lua", options);
        // Initialised again for each row, after the file is written, so that the game takes up the
        // changed options.
        ASSERT_TRUE(m_game.OnInitialise());
        ASSERT_EQ(ox::EngineInit(nullptr, 0, kArenaBytes), 1);

        EXPECT_EQ(CGame::HandleAppEvent(kEventAttachPlugins, nullptr), kShellHandled) << c.option;
        // A plug-in that is not attached has a negative offset.
        EXPECT_GE(ox::EngineGetPluginOffset(kPluginIdLevelWorld), 0);
        EXPECT_GE(ox::WorldSectorGetPluginOffset(kPluginIdLevelWorld), 0);
        // Areas are handed out in the order of attaching, so the smaller offset belongs to the
        // plug-in that came first.
        EXPECT_LT(ox::WorldSectorGetPluginOffset(kPluginIdLevelWorld),
                  ox::WorldSectorGetPluginOffset(ox::kPluginIdMaterialEffects));
        // Without normal maps their offset is negative and so below the game's own, which turns
        // the comparison false; one check covers both cases.
        EXPECT_EQ(ox::WorldGetPluginOffset(kPluginIdLevelWorld) < ox::WorldGetPluginOffset(ox::kPluginIdNormalMap),
                  c.normalMaps);
        const std::int32_t normalMaps = ox::MaterialGetPluginOffset(ox::kPluginIdNormalMap);
        const std::int32_t effects = ox::MaterialGetPluginOffset(ox::kPluginIdMaterialEffects);
        const std::int32_t userData = ox::MaterialGetPluginOffset(ox::kPluginIdUserData);
        EXPECT_EQ(normalMaps >= 0, c.normalMaps) << c.option;
        // Only worth comparing when they are attached: a negative offset would be below the
        // effects' in any case.
        if (c.normalMaps) {
            EXPECT_LT(normalMaps, effects);
        }
        EXPECT_LT(effects, userData);
        EXPECT_LT(ox::AtomicGetPluginOffset(ox::kPluginIdMaterialEffects),
                  ox::AtomicGetPluginOffset(ox::kPluginIdParticles));
        // The engine has to be closed before the next row can start it with other options.
        EXPECT_EQ(ox::EngineTerm(), 1);
    }
}

// With no room left in the atomics for the world's plug-ins, the world attach fails first: the game's
// own plug-in is never registered and the start-up ends with the engine's message.
bool g_levelPluginAttached = false;  // as the attach left it, before the failed start closes the engine

// The limit is set before the game answers the initialised event, so it is in place when the
// attach event comes. The result is read after the game's answer, once the attach has been tried.
EShellResult ShrinkAtomicsThenAnswer(EShellEvent event, void* argument)
{
    if (event == kEventEngineInitialised) {
        ox::PluginRegistrySetStaticPluginsSize(ox::AtomicRegistry(), 0);
    }
    const EShellResult result = CGame::HandleAppEvent(event, argument);
    if (event == kEventAttachPlugins) {
        g_levelPluginAttached = ox::EngineGetPluginOffset(kPluginIdLevelWorld) >= 0;
    }
    return result;
}

TEST_F(GamePlugins, AFailingWorldAttachStopsTheStartBeforeTheGamesOwnPlugin)
{
    ASSERT_TRUE(m_game.OnInitialise());
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = &DefWindowProcA;
    windowClass.lpszClassName = "GamePluginsWindow";
    RegisterClassA(&windowClass);
    HWND window = CreateWindowExA(0, "GamePluginsWindow", "", 0, 0, 0, 64, 64, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    ShellSetGameEventHandler(&ShrinkAtomicsThenAnswer);
    // Set to the wrong answer first: only a handler that saw the attach event can turn it false.
    g_levelPluginAttached = true;

    testing::internal::CaptureStderr();
    const bool started = m_game.OnEngineStarted(window);
    const std::string report = testing::internal::GetCapturedStderr();

    ShellSetGameEventHandler(nullptr);
    // The registry outlives this engine, and a limit left in place would make the attach fail in
    // later tests too.
    ox::PluginRegistry* atomics = ox::AtomicRegistry();
    atomics->sizeLimit = 0;
    atomics->fixed = 0;
    // The window goes before its class, as a class with a window still open cannot be
    // unregistered.
    DestroyWindow(window);
    UnregisterClassA("GamePluginsWindow", nullptr);

    EXPECT_FALSE(started);
    EXPECT_NE(report.find("Error initializing Oxmire."), std::string::npos) << report;
    EXPECT_FALSE(g_levelPluginAttached);
}

}  // namespace

}  // namespace gd
