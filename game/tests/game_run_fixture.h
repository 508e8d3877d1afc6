#pragma once
// A started game in a private run folder with the project's scripts, a recording setup script, a test
// map and a level archive that gives a world; the test maps reach the world through functions bound
// here, until the world's script class exists.

#include "ai/ai_manager_entity.h"
#include "base/config_system.h"
#include "base/profiler.h"
#include "content/builder/builder_engine.h"
#include "game/game.h"
#include "net/multiplayer.h"
#include "platform/fsound/call_log.h"
#include "platform/win32/message_queue.h"
#include "platform/win32/tests/message_queue_drain.h"
#include "platform/win32/window.h"
#include "presentation/tests/hud_recorder.h"
#include "presentation/tests/menu_test_file.h"
#include "presentation/tests/model_test_files.h"
#include "presentation/ui/ui_entity.h"
#include "script/script_call.h"
#include "script/scripting.h"
#include "script/tests/script_test_folder.h"
#include "skel/shell_dispatch.h"
#include "skel/shell_state.h"
#include "world/tests/level_archive_fixture.h"
#include "world/world_definitions.h"
#include "world/world_entity.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace gd::test {

// Records every hand-over call with the kind of value the script received.
constexpr const char* kRecordingSetup = R"(
handOver = ""
function Note(name, value) handOver = handOver .. name .. (value and (":" .. type(value)) or "") .. ";" end
function SetAudio(audio) Note("SetAudio", audio) gAudio = audio end
function SetModelMananger(models) Note("SetModelMananger", models) gModels = models end
function SetFXMan(effects) Note("SetFXMan", effects) gEffects = effects end
function SetTrigger(triggers) Note("SetTrigger", triggers) gTriggers = triggers end
function SetScript(script) Note("SetScript", script) gScript = script end
function SetAI(ai) Note("SetAI", ai) gAI = ai end
function SetWorldDefinitions(definitions) Note("SetWorldDefinitions", definitions) gDefinitions = definitions end
function SetWorld(world) Note("SetWorld", world) gWorld = world end
function SetLevelDef(levelDef) Note("SetLevelDef", levelDef) gLevelDef = levelDef end
)";

// A map whose level loads when `levelLoads` is true.
constexpr const char* kTestMap = R"(
levelLoads = true
function SetLevelProperties() Note("SetLevelProperties") end
function GetAllowedPlayers() return 8 end
roadWarriors = 3
function LoadLevel()
  Note("LoadLevel")
  if not CreateWorld() then return false end
  CreateRoadWarriors(roadWarriors)
  return levelLoads
end
function StartLevel() Note("StartLevel") return true end
)";

constexpr const char* kWaypointScripts[] = {
    "LoadWaypointsRoadWarrior.lua",     "LoadWaypointsKorvath.lua",
    "LoadWaypointsKorvath_DepotA.lua",  "LoadWaypointsKorvath_DepotB.lua",
    "LoadWaypointsKorvath_DepotAB.lua", "LoadWaypointsDrone.lua",
    "LoadWaypointsFuelTruck.lua",       "LoadWaypoints.lua",
};

inline std::string ScriptText(const char* name)
{
    std::string value;
    ReadScriptGlobal(name, value);
    return value;
}

inline std::uint8_t CountArgument(lua_State* state, int index)
{
    return static_cast<std::uint8_t>(luaL_checkinteger(state, index));
}

// What the test maps call on the world.
inline void BindTestWorldCalls(lua_State* state)
{
    lua_register(state, "CreateWorld", [](lua_State* lua) {
        lua_pushboolean(lua, GetWorld()->CreateWorld());
        return 1;
    });
    lua_register(state, "CreateRoadWarriors", [](lua_State* lua) {
        GetWorld()->CreateRoadWarriors(CountArgument(lua, 1));
        return 0;
    });
    lua_register(state, "CreateObjectiveVehicles", [](lua_State* lua) {
        GetWorld()->CreateObjectiveVehicles(CountArgument(lua, 1));
        return 0;
    });
    lua_register(state, "CreateDrones", [](lua_State* lua) {
        GetWorld()->CreateDrones(CountArgument(lua, 1));
        return 0;
    });
    lua_register(state, "AddWaypointRoadWarrior", [](lua_State* lua) {
        SWaypoint waypoint;
        waypoint.id = static_cast<float>(luaL_checknumber(lua, 1));
        GetWorld()->AddWaypoint(kGraphRoadWarrior, waypoint);
        return 0;
    });
    lua_register(state, "AddEdgeRoadWarrior", [](lua_State* lua) {
        GetWorld()->AddEdge(kGraphRoadWarrior, static_cast<std::int32_t>(luaL_checkinteger(lua, 1)), 0,
                            static_cast<std::int32_t>(luaL_checkinteger(lua, 2)),
                            static_cast<std::int32_t>(luaL_checkinteger(lua, 3)));
        return 0;
    });
}

// The test level: its path, grid and archive entries.
inline void UseTestLevel(SLevelDefinition& level)
{
    const SLevelDefinition grid = GridLevel();
    level.strTerrainMapPath = kLevelPath;
    level.strLevelName = "Test Valley";
    level.iNumTerrainCells = grid.iNumTerrainCells;
    level.fCellSize = grid.fCellSize;
    level.vHighWorldBBox = grid.vHighWorldBBox;
    level.vLowWorldBBox = grid.vLowWorldBBox;
}

inline std::vector<Entry> GoodLevelEntries()
{
    return {{kBaseName + ".bsp", Text(LevelWorldTest::LevelWorldBytes(1, 10.0f))},
            {kBaseName + ".bin", GridEntry(kGridSide * kGridSide)}};
}

// Every model the definitions name, the level's preload loads: one small model stands for all.
constexpr const char* kUnitModel = "unit.dff";

inline void NameTheUnitModelEverywhere(CWorldDefinitions& definitions)
{
    for (SVehicleDefinition& vehicle : definitions.vehicleDefs) {
        vehicle.strModelPath = kUnitModel;
    }
    for (SWeaponDefinition& weapon : definitions.weaponDefs) {
        weapon.strModelPath = kUnitModel;
        weapon.strMuzzleFlash = kUnitModel;
    }
    for (SWeaponEffect& effect : definitions.weaponEffects) {
        effect.strModelPath = kUnitModel;
    }
    SKorvathDefinition& korvath = definitions.korvathDef;
    for (std::string* path : {&korvath.strRadarModelPath, &korvath.strRadarDamagePath, &korvath.strPipesModelPath,
                              &korvath.strPipesDamagePath}) {
        *path = kUnitModel;
    }
}

// The menus need their pictures and their animation in the run folder: the generated ones from the
// staged content, and where that has no menu animation the test menu, written on an engine of its own
// before the game starts its own.
inline void EnsureMenuContent()
{
    const std::filesystem::path stage = SKARNHOLM_STAGE_DIR;
    for (const char* folder : {"data/ui/selection_screen", "data/textures/hud"}) {
        if (!std::filesystem::exists(folder)) {
            std::filesystem::create_directories(folder);
            std::filesystem::copy(stage / folder, folder, std::filesystem::copy_options::recursive);
        }
    }
    if (std::filesystem::exists(stage / CUIEntity::kMenuFile) && !std::filesystem::exists(CUIEntity::kMenuFile)) {
        std::filesystem::copy_file(stage / CUIEntity::kMenuFile, CUIEntity::kMenuFile);
    }
    if (std::filesystem::exists(CUIEntity::kMenuFile)) {
        return;
    }
    std::filesystem::create_directories(std::filesystem::path(CUIEntity::kMenuFile).parent_path());
    const content::CBuilderEngine engine;
    ASSERT_TRUE(engine.IsRunning());
    EXPECT_TRUE(menu_test::WriteTestMenu(CUIEntity::kMenuFile));
}

// The staged sample content in the run folder: its scripts copied, the default settings in place of a
// player's own that the staged folder may hold from a run (without any, the loader would report each
// missing file before it falls back on the defaults), and its data linked.
inline void UseStagedContent(const ScriptTestFolder& folder)
{
    const std::filesystem::path stage = SKARNHOLM_STAGE_DIR;
    const std::filesystem::path scripts = folder.Root() / "scripts";
    std::filesystem::copy(stage / "scripts", scripts,
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    std::filesystem::create_directory_symlink(stage / "data", folder.Root() / "data");
    std::filesystem::copy_file(scripts / "DefaultConfig.lua", scripts / "UserConfig.lua",
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::copy_file(scripts / "DefaultKeyBindings.lua", scripts / "UserKeyBindings.lua",
                               std::filesystem::copy_options::overwrite_existing);
}

// The road-warrior bots give up their cars, as when players join: the level plays without them.
inline void ReleaseEveryBot(const CWorldEntity& world)
{
    std::size_t released = 0;
    while (released < world.roadWarriors.size() && GetAIManager()->ReleaseRoadWarriorBot() >= 0) {
        ++released;
    }
}

// Spawns the local car through the open spawn screen: the bar fills, Spawn is pressed and the screen
// closes. False when the screen never got ready within a minute of frames.
template <typename Frame> bool SpawnThroughMenu(Frame frame)
{
    CUIEntity& menus = GetUIEntity();
    for (int i = 0; i < 3600 && !menus.bPrepReady; ++i) {
        frame();
    }
    if (!menus.bPrepReady) {
        return false;
    }
    // The test menu has no transitions: what the game's menu posts after them is posted here.
    menus.OnMenuLabel(menus.MessageLabel(kLabelSpawnButton));
    frame();
    menus.OnMenuLabel(menus.MessageLabel(kLabelChangeFrame));
    menus.OnMenuLabel(menus.MessageLabel(kLabelNextDeactivate));
    frame();
    return !menus.bMenusOpen;
}

// A game started on the null back ends in a private run folder, with whatever the test put there
// before `StartGame`.
class StartedGame : public testing::Test {
protected:
    void StartGame()
    {
        ASSERT_NO_FATAL_FAILURE(PrepareStart());
        ASSERT_TRUE(m_game.OnEngineStarted(m_window));
        m_started = true;
    }

    // Everything up to the engine's start: the game initialised with its arguments, and its window.
    void PrepareStart()
    {
        ::setenv("SKARNHOLM_VIDEO", m_videoBackEnd, 1);
        ::setenv("SKARNHOLM_SOUND", m_soundBackEnd, 1);
        GetMultiplayer().Shutdown();
        ASSERT_NO_FATAL_FAILURE(EnsureMenuContent());
        GetProfiler().Reset();

        // The world outlives the games of the process: a level an earlier test played leaves its
        // properties (sky, fog, terrain) to a test map that sets fewer of them.
        GetWorld()->levelDef = SLevelDefinition();
        // A program run in process by an earlier test leaves its quit message in the queue.
        win32::testing::DrainQueue();
        ASSERT_TRUE(m_game.OnInitialise());
        // As the shell does: the arguments come after the game's initialisation.
        if (m_arguments) {
            m_game.ParseCommandLine(m_arguments);
        }
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = &DefWindowProcA;
        windowClass.lpszClassName = kWindowClass;
        RegisterClassA(&windowClass);
        m_window = CreateWindowExA(0, kWindowClass, "", 0, 0, 0, GetShellState().clientWidth,
                                   GetShellState().clientHeight, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(m_window, nullptr);
        fsound::StartRecordingCalls();
        // The engine's plug-ins, the game's own among them, attach through the game's answer.
        ShellSetGameEventHandler(&CGame::HandleAppEvent);
    }

    void TearDown() override
    {
        if (m_started) {
            m_game.OnShutdown();
        }
        if (m_window) {
            DestroyWindow(m_window);
        }
        UnregisterClassA(kWindowClass, nullptr);
        ShellSetGameEventHandler(nullptr);
        fsound::StopRecordingCalls();
        ::unsetenv("SKARNHOLM_SOUND");
    }

    void Frames(int count)
    {
        for (int i = 0; i < count; ++i) {
            m_game.OnFrame();
        }
    }

    // The run ends as the program's does, saving the options, and the game starts again in the folder.
    void Restart()
    {
        m_game.OnShutdown();
        m_started = false;
        ASSERT_TRUE(m_game.OnInitialise());
        ASSERT_TRUE(m_game.OnEngineStarted(m_window));
        m_started = true;
    }

    ScriptTestFolder m_folder;
    const char* m_soundBackEnd = "null";
    const char* m_videoBackEnd = "null";
    // The command line's arguments, or none.
    const char* m_arguments = nullptr;
    static constexpr const char* kWindowClass = "GameRunWindow";
    CGame& m_game = GetGame();
    HWND m_window = nullptr;
    bool m_started = false;
};

class GameRun : public StartedGame {
protected:
    void SetUp() override
    {
        m_folder.CopyGameScripts();
        m_folder.Write("scripts/LuaSetup.lua", kRecordingSetup);
        m_folder.Write("scripts/LoadAudio.lua", "function LoadAudio() Note(\"LoadAudio\") end\n");
        m_folder.Write("scripts/LoadEffects.lua", "function LoadEffectsScripts() Note(\"LoadEffectsScripts\") end\n"
                                                  "function LoadEffects() Note(\"LoadEffects\") end\n");
        m_folder.Write("scripts/TestMap.lua", kTestMap);
        // A level opens the laser beams on the generated textures.
        const std::filesystem::path effects = m_folder.Root() / "data" / "textures" / "effects";
        std::filesystem::create_directories(effects);
        for (const char* laser : {"Laser.dds", "Laser02.dds", "dronelaser.dds"}) {
            std::filesystem::copy_file(std::filesystem::path(SKARNHOLM_STAGE_DIR) / "data" / "textures" / "effects" /
                                           laser,
                                       effects / laser, std::filesystem::copy_options::overwrite_existing);
        }
        std::filesystem::create_directories(m_folder.Root() / "data" / "levels" / "level_01" / "scripts");
        for (const char* script : kWaypointScripts) {
            m_folder.Write(std::string("data/levels/level_01/scripts/") + script,
                           std::string("Note(\"") + script + "\")\n");
        }
        std::filesystem::create_directories(kFolderPart);
        ASSERT_NO_FATAL_FAILURE(StartGame());
        BindTestWorldCalls(GetScripting().m_pLuaState);
        // The test level carries no HUD images: the HUD's drawing is recorded instead.
        m_game.pWorld->hud.SetPainter(&m_hudPainter);
        m_game.pWorld->levelDef.strMapPath = "/level_01/";
        UseTestLevel(m_game.pWorld->levelDef);
        LevelArchiveTest::WriteArchive(kLevelPath + ".zip", GoodLevelEntries());
        ASSERT_TRUE(test_models::WriteModelFile(kUnitModel, {test_models::SPart()}));
        m_savedDefinitions = GetWorldDefinitions();
        m_definitionsSaved = true;
        NameTheUnitModelEverywhere(GetWorldDefinitions());
        GetConfigSystem()->SetElementString("mapScript", "./scripts/TestMap.lua");
    }

    void TearDown() override
    {
        StartedGame::TearDown();
        // Also after a test that shut the game down itself: the process-wide world keeps neither this
        // fixture's painter, freed with it, nor its definitions.
        GetWorld()->hud.SetPainter(nullptr);
        if (m_definitionsSaved) {
            GetWorldDefinitions() = m_savedDefinitions;
        }
    }

    CWorldDefinitions m_savedDefinitions;
    bool m_definitionsSaved = false;
    CHudRecorder m_hudPainter;
};

}  // namespace gd::test
