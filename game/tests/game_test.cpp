/*
 * Runs the whole game in-process against null or recording platform layers and checks what
 * start-up, frames, level ends, network joins and shutdown leave behind. Most tests use the
 * GameRun fixture: its set-up starts the game, Frames or direct Update and Draw calls advance it,
 * and the results are read from game state, script notes, captured stderr and recorded device
 * calls. Start-up runs in two steps, OnInitialise and then OnEngineStarted. A test that calls
 * OnShutdown itself clears m_started. Clocks, call tables and network settings are shared by the
 * process, so a test that replaces one puts it back, above all when the replacement is a local
 * object.
 */
#include "game/game.h"

#include "ai/ai_manager_entity.h"
#include "base/config_system.h"
#include "base/first_use_instance.h"
#include "base/input_neighbours.h"
#include "base/key_action.h"
#include "base/profiler.h"
#include "engine/core/bounding_box.h"
#include "engine/core/camera.h"
#include "engine/core/engine_instance.h"
#include "engine/core/raster.h"
#include "engine/core/texture.h"
#include "engine/d3d9/d3d9_device_state.h"
#include "engine/world/world.h"
#include "game/input.h"
#include "game/tests/entry_point_run.h"
#include "game/tests/game_run_fixture.h"
#include "net/multiplayer.h"
#include "net/net_client.h"
#include "net/net_server.h"
#include "net/static_data.h"
#include "net/tests/scripted_client.h"
#include "platform/d3d9/null/null_device.h"
#include "platform/dinput/tests/scripted_device_source.h"
#include "platform/fsound/call_log.h"
#include "platform/fsound/fsound_layer.h"
#include "platform/netlib/network_factory.h"
#include "platform/netlib/packet_ids.h"
#include "platform/win32/command_line.h"
#include "platform/win32/performance_counter.h"
#include "platform/win32/tests/cursor_display_count.h"
#include "platform/win32/tests/fatal_error_test_sink.h"
#include "platform/win32/window.h"
#include "presentation/audio/audio_neighbours.h"
#include "presentation/audio/audio_system.h"
#include "presentation/cameras/camera_entity.h"
#include "presentation/cameras/camera_manager.h"
#include "presentation/cameras/camera_neighbours.h"
#include "presentation/effects/effect_manager.h"
#include "presentation/models/model_manager.h"
#include "presentation/tests/texture_test_images.h"
#include "presentation/textures/texture_manager.h"
#include "presentation/ui/ui_entity.h"
#include "script/script_call.h"
#include "script/scripting.h"
#include "script/tests/script_test_folder.h"
#include "skel/shell_dispatch.h"
#include "skel/shell_engine.h"
#include "skel/shell_engine_calls.h"
#include "skel/shell_main.h"
#include "skel/shell_services.h"
#include "skel/shell_state.h"
#include "world/road_warrior.h"
#include "world/spawn_point.h"
#include "world/trigger_manager.h"
#include "world/world_ai.h"
#include "world/world_entity.h"
#include "world/world_game.h"
#include "world/world_network.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace gd {

namespace {

using test::GameRun;
using test::kTestMap;
using test::kUnitModel;
using test::ScriptText;

// Follows the sibling chain from the first child, so the result keeps the order of that chain and
// callers can compare positions. A parent without children gives an empty vector. The pointers are
// borrowed from the tree and are good only while the entities live.
std::vector<CEntity*> Children(const CEntity& parent)
{
    std::vector<CEntity*> children;
    for (CEntity* child = parent.GetFirstChild(); child; child = child->GetNextSibling()) {
        children.push_back(child);
    }
    return children;
}

TEST(GameInitialise, RunsTheSetupScriptsAndTakesTheWindowFromTheOptions)
{
    ScriptTestFolder folder;
    folder.CopyGameScripts();
    // The options are written before OnInitialise, because that call runs the scripts and copies
    // the window's size and mode into the shell's state. The values differ from the defaults
    // checked in the next test, so a default cannot pass for a value that was read.
    folder.Write("scripts/UserConfig.lua", "SetElement(\"screenWidth\", 800)\nSetElement(\"screenHeight\", 600)\n"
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
    // No UserConfig.lua is written here, so the size and mode have to come from what the game
    // falls back on.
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
    // The full set of scripts is copied first and one is taken away, so the missing file is the
    // one difference from a start that works.
    std::filesystem::remove(folder.Root() / "scripts" / "Weapons.lua");

    // Capturing has to begin before the call, since the report goes to stderr while OnInitialise
    // runs. Fetching the text also ends the capture.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(GetGame().OnInitialise());
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_NE(report.find("Cannot initialize scripting system."), std::string::npos) << report;
}

TEST(GameCommandLine, LaterArgumentsDecide)
{
    struct Case {
        std::vector<std::string> arguments;
        EStartMode mode;
        std::string host;
    };
    // Each case gives the arguments in order and what remains after the last one. With "-single"
    // then "-server" the mode is server; the other way round it is single player. An argument such
    // as "-vms" leaves the mode at none, and a join carries its host after the equals sign.
    const Case cases[] = {
        {{}, kStartModeNone, ""},
        {{"-single"}, kStartModeSinglePlayer, ""},
        {{"-single", "-server"}, kStartModeServer, ""},
        {{"-server", "-single"}, kStartModeSinglePlayer, ""},
        {{"-join=10.0.0.7"}, kStartModeJoin, "10.0.0.7"},
        {{"-vms"}, kStartModeNone, ""},
        {{"--single-player"}, kStartModeSinglePlayer, ""},
    };
    for (const Case& c : cases) {
        // A new game for every case, because ParseCommandLine takes one argument at a time and
        // adds to what earlier ones set.
        CGame game;
        for (const std::string& argument : c.arguments) {
            game.ParseCommandLine(argument);
        }
        EXPECT_EQ(game.GetStartMode(), c.mode) << testing::PrintToString(c.arguments);
        EXPECT_EQ(game.GetJoinHost(), c.host) << testing::PrintToString(c.arguments);
    }
}

TEST(GameCommandLine, AJoinWithoutAHostSaysWhatItNeedsAndEndsWithANonZeroExit)
{
    // While this sink lives a fatal error is thrown as FatalErrorRaised rather than ending the
    // process, which lets the test look at the exit code and the message.
    win32::testing::ScopedThrowingSink sink;
    for (const char* argument : {"-join", "-join="}) {
        CGame game;
        try {
            game.ParseCommandLine(argument);
            // Reached only when ParseCommandLine returns, which means that the argument without a
            // host was accepted.
            ADD_FAILURE() << argument << " was taken";
        } catch (const win32::testing::FatalErrorRaised& raised) {
            EXPECT_NE(raised.exitCode, 0) << argument;
            EXPECT_NE(std::string(raised.what()).find("-join=HOST"), std::string::npos) << raised.what();
        }
        // The error is raised before the mode changes, so a caller that survives it is not left in
        // a half-set join.
        EXPECT_EQ(game.GetStartMode(), kStartModeNone) << argument;
    }
}

TEST_F(GameRun, StartsTheManagersInOrderAndHandsThemToTheScripts)
{
    // The sound device starts first, before the audio system joins the game and the scripts get it.
    std::vector<std::string> soundCalls;
    // Each call becomes one string of its name and its printed numbers, such as "FSOUND_Init{
    // 44100, 48, 0 }", so a single comparison covers functions, arguments and order.
    for (const fsound::RecordedCall& call : fsound::RecordedCalls()) {
        soundCalls.push_back(call.function + testing::PrintToString(call.numbers));
    }
    // Keeps the first five calls, those that open the device. The minimum matters: resizing to
    // five with fewer recorded would pad the list with empty strings and blur the failure message.
    soundCalls.resize(std::min<std::size_t>(soundCalls.size(), 5));
    EXPECT_EQ(soundCalls,
              (std::vector<std::string>{"FSOUND_SetOutput{ 1 }", "FSOUND_SetDriver{ 0 }", "FSOUND_SetMixer{ 0 }",
                                        "FSOUND_SetMinHardwareChannels{ 48 }", "FSOUND_Init{ 44100, 48, 0 }"}));
    EXPECT_EQ(GetUIEntity().iMenuState, kMenuSplash) << "the game opens on the splash";
    // The scripts append a note for each hand-over, so the text records the order in which the
    // game gave its managers away. Moving a start-up step shows up here even when every manager
    // still exists at the end.
    EXPECT_EQ(ScriptText("handOver"),
              "SetAudio:userdata;LoadAudio;SetModelMananger:userdata;SetFXMan:userdata;SetTrigger:userdata;"
              "SetScript:userdata;SetAI:userdata;SetWorldDefinitions:userdata;SetWorld:userdata;"
              "SetLevelDef:userdata;LoadEffectsScripts;LoadEffects;");
    EXPECT_EQ(GetTextureManager().GetSearchPath(),
              "data/textures/;data/textures/clutter/;data/textures/effects/;data/textures/hud/;"
              "data/textures/vehicles/;data/textures/environment/;data/textures/weapons/;"
              "data/textures/buildings/;data/textures/skybox/;data/ui/;data/ui/font/;"
              "data/ui/selection_screen/;");
    // The texture manager runs: its dictionary is the engine's current one and its reader installed.
    ASSERT_NE(GetTextureManager().GetDictionary(), nullptr);
    EXPECT_EQ(ox::TextureDictionaryGetCurrent(), GetTextureManager().GetDictionary());
    EXPECT_EQ(ox::TextureGetReadCallback(), &CTextureManager::ReadTextureFile);

    // The children's order is part of the check as well as their number: it follows the order in
    // which the managers join the game.
    const std::vector<CEntity*> children = Children(m_game);
    ASSERT_EQ(children.size(), 7u);
    EXPECT_EQ(children[0], m_game.pAudio);
    EXPECT_EQ(children[1], m_game.pModelManager);
    // The AI manager is both an entity and a CWorldAI, and the two bases can sit at different
    // addresses inside the object. The cast picks the entity base, and the check of the installed
    // AI below picks the other.
    EXPECT_EQ(children[2], static_cast<CEntity*>(m_game.pAIManager));
    EXPECT_EQ(children[3], m_game.pWorld);
    EXPECT_EQ(children[4], m_game.pCameraManager);
    EXPECT_EQ(children[5], m_game.pInput);
    EXPECT_EQ(children[6], m_game.pUI);
    EXPECT_EQ(m_game.pModelManager, &GetModelManager());
    EXPECT_EQ(GetInstalledWorldAI(), static_cast<CWorldAI*>(m_game.pAIManager));
    EXPECT_EQ(m_game.pWorld->GetName(), "World");
    EXPECT_EQ(m_game.pCameraManager->GetName(), "Camera Manager");
    EXPECT_EQ(m_game.pInput->GetName(), "Input");
    EXPECT_EQ(m_game.pUI->GetName(), "UI");
    EXPECT_EQ(m_game.GetName(), "Game top level entity");
}

// OpenAL Soft reads its list of drivers once a process (each test runs in a process of its own):
// naming none makes every sound device fail to open, as on a machine without one.
class GameRunWithoutASoundDevice : public GameRun {
protected:
    // The variable and the back end have to be set before the base set-up, which starts the game
    // and with it the sound. Tear-down goes the other way: the game ends first, then the variable
    // is removed.
    void SetUp() override
    {
        ::setenv("ALSOFT_DRIVERS", "none", 1);
        m_soundBackEnd = "openal";
        GameRun::SetUp();
    }
    void TearDown() override
    {
        GameRun::TearDown();
        ::unsetenv("ALSOFT_DRIVERS");
    }
};

// A sound device that cannot open does not stop the start. The layer falls back on its null back
// end, and the audio system is still created, attached first and handed to the scripts, so other
// code need not ask whether there is sound.
TEST_F(GameRunWithoutASoundDevice, TheGameStartsSilent)
{
    EXPECT_TRUE(m_started);
    EXPECT_EQ(fsound::ActiveBackEnd(), fsound::SoundBackEnd::Null);
    EXPECT_EQ(Children(m_game).front(), m_game.pAudio);
    // Searching backwards from position 0 can match only at the start of the text, so this asks
    // whether the notes begin with the audio hand-over.
    EXPECT_EQ(ScriptText("handOver").rfind("SetAudio:userdata;LoadAudio;", 0), 0u);
}

TEST_F(GameRun, TheAudioSystemReadsWhetherTheGameIsSinglePlayerOrEnding)
{
    // The interface is fetched once and asked again after each change, which shows that its
    // answers follow the game's state and are not a copy taken when it was installed.
    const CAudioGame& game = *GetAudioNeighbours().pGame;
    EXPECT_FALSE(game.IsSinglePlayer());
    EXPECT_FALSE(game.IsEnding());
    ASSERT_TRUE(m_game.StartSinglePlayer());
    EXPECT_TRUE(game.IsSinglePlayer());
    EXPECT_FALSE(game.IsEnding());
    // Ending replaces the single-player state, so the two answers swap: a game in its end
    // countdown no longer counts as single player.
    m_game.EndGame(false, 10.0f);
    EXPECT_FALSE(game.IsSinglePlayer());
    EXPECT_TRUE(game.IsEnding());
}

// Each interface a lower layer declares for the layers above it is installed once the game runs, and a
// game played and shut down never falls back on a default in its place.
TEST_F(GameRun, EveryNeighbourOfTheLowerLayersIsInstalledAndNoneIsUsedBeforeIt)
{
    const SInputNeighbours& input = GetInputNeighbours();
    const SAudioNeighbours& audio = GetAudioNeighbours();
    // Each neighbour's own name is paired with its state, so that a failure in the loop says which
    // one is absent.
    const struct {
        const char* name;
        bool installed;
    } neighbours[] = {
        {CInputMenus::kNeighbour.name, input.pMenus.IsInstalled()},
        {CInputWorld::kNeighbour.name, input.pWorld.IsInstalled()},
        {CInputCameras::kNeighbour.name, input.pCameras.IsInstalled()},
        {CInputAIDebug::kNeighbour.name, input.pAIDebug.IsInstalled()},
        {CWorldAI::kNeighbour.name, GetInstalledWorldAI() != nullptr},
        {CWorldGame::kNeighbour.name, GetInstalledWorldGame() != nullptr},
        {CWorldNetwork::kNeighbour.name, GetInstalledWorldNetwork() != nullptr},
        {CCameraWorld::kNeighbour.name, GetInstalledCameraWorld() != nullptr},
        {CAudioEntities::kNeighbour.name, audio.pEntities.IsInstalled()},
        {CAudioGame::kNeighbour.name, audio.pGame.IsInstalled()},
    };
    for (const auto& neighbour : neighbours) {
        EXPECT_TRUE(neighbour.installed) << neighbour.name;
    }

    // The capture spans the level's start, ten frames and the shutdown, because a neighbour used
    // too early gives itself away by a message on stderr and not by a failed call.
    testing::internal::CaptureStderr();
    const bool played = m_game.StartSinglePlayer();
    Frames(10);
    m_game.OnShutdown();
    m_started = false;
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(played) << report;
    EXPECT_EQ(report.find("before it is installed"), std::string::npos) << report;
}

TEST_F(GameRun, TexturesAreMipmappedWithTheLevelsMadeAutomatically)
{
    EXPECT_EQ(ox::TextureGetMipmapping(), 1);
    EXPECT_EQ(ox::TextureGetAutoMipmapping(), 1);
}

TEST_F(GameRun, TheAIDebugKeysToggleTheManagersRoadWarriorLinesWhereTheGameHasAuthority)
{
    ASSERT_FALSE(m_game.pAIManager->GetShowRWLines());
    // With no network connection this game has authority over the AI, so the first toggle takes
    // effect.
    GetInputNeighbours().pAIDebug->ToggleRoadWarriorLines();
    EXPECT_TRUE(m_game.pAIManager->GetShowRWLines());

    // Connect succeeds although this test starts no server: it begins the attempt, and from then
    // on the game counts as a client. The same toggle must now change nothing.
    ASSERT_TRUE(GetMultiplayer().Connect("127.0.0.1", CGame::kServerPort, CGame::kClientPort));
    GetInputNeighbours().pAIDebug->ToggleRoadWarriorLines();
    EXPECT_TRUE(m_game.pAIManager->GetShowRWLines()) << "a client has no authority over the AI";
    GetMultiplayer().Shutdown();
}

TEST_F(GameRun, ShutsDownChildrenBeforeTheGameAndDestroysEachManagerOnce)
{
    // These pointers are copied first because shutdown clears the game's own members. The world
    // and the menus are still read afterwards, so those objects outlive the game's run; the AI
    // manager's pointer is compared and never followed.
    CWorldEntity* world = m_game.pWorld;
    CUIEntity* menus = m_game.pUI;
    const CWorldAI* ai = m_game.pAIManager;
    ASSERT_NE(CFirstUseInstance<CEffectManager>::Find(), nullptr);
    // Recording starts afresh here, so the calls counted below belong to the shutdown and not to
    // the start.
    fsound::StartRecordingCalls();

    m_game.OnShutdown();
    m_started = false;

    EXPECT_EQ(CFirstUseInstance<CEffectManager>::Find(), nullptr) << "the effect manager is gone";
    EXPECT_EQ(m_game.pEffectManager, nullptr);
    EXPECT_EQ(menus->GetAnimation(), nullptr) << "the menus are released";
    EXPECT_FALSE(GetInputNeighbours().pCameras.IsInstalled()) << "the camera manager is gone";
    EXPECT_EQ(m_game.GetIdleCamera(), nullptr);
    // The audio system stops every channel as it goes.
    ASSERT_EQ(fsound::RecordedCalls().size(), 1u);
    EXPECT_EQ(fsound::RecordedCalls()[0].function, "FSOUND_StopSound");
    EXPECT_EQ(fsound::RecordedCalls()[0].numbers, std::vector<double>{-3});
    EXPECT_EQ(GetTextureManager().GetDictionary(), nullptr);
    EXPECT_TRUE(std::filesystem::exists(m_folder.Root() / "data" / "textures" / "textures.pak"))
        << "the menus' pictures, loaded at every start, are kept for the next";
    EXPECT_EQ(m_game.GetFirstChild(), nullptr);
    EXPECT_FALSE(m_game.IsAttached());
    EXPECT_FALSE(world->IsAttached());
    EXPECT_FALSE(menus->IsAttached());
    EXPECT_FALSE(GetModelManager().IsAttached());
    EXPECT_EQ(m_game.pModelManager, nullptr);
    EXPECT_EQ(m_game.pInput, nullptr);
    EXPECT_EQ(m_game.pAudio, nullptr);
    EXPECT_EQ(m_game.pAIManager, nullptr);
    // Compared with the old pointer and not with null: what matters is that the world no longer
    // refers to the AI manager of the ended run.
    EXPECT_NE(GetInstalledWorldAI(), ai) << "the world keeps no AI that is gone";
    EXPECT_EQ(m_game.pEffectManager, nullptr);
    EXPECT_EQ(m_game.pCameraManager, nullptr);
    EXPECT_EQ(m_game.GetCharset(), nullptr);
    // The input's destructor wrote the key bindings; the options were saved too.
    EXPECT_NE(m_folder.Read("scripts/UserKeyBindings.lua"), "");
    EXPECT_NE(m_folder.Read("scripts/UserConfig.lua").find("mapScript"), std::string::npos);
}

// The game hides the cursor for its run and its open menus show it; the count the platform keeps for the
// process is left as the run found it, so that a game started again in the process shows the cursor over
// its menus and hides it in play as the first did, whether the run ended in play or in the menus.
TEST_F(GameRun, ARunEndedInPlayOrInTheMenusLeavesTheNextStartsMenusShowingTheCursor)
{
    for (const bool inPlay : {true, false}) {
        ASSERT_TRUE(GetUIEntity().bMenusOpen);
        // The count with the menus open is the reference for the round. If it is n, closing the
        // menus gives n - 1, and after the restart, with the menus open again, it must be n. A
        // leak of one per run would show in the first round or the second.
        const int overTheMenus = win32::testing::CursorDisplayCount();
        if (inPlay) {
            GetUIEntity().CloseMenu();
            ASSERT_EQ(win32::testing::CursorDisplayCount(), overTheMenus - 1) << "hidden in play";
        }
        // An ASSERT inside a helper returns from the helper alone. The wrapper stops this test
        // too, before it goes on with a game that did not restart.
        ASSERT_NO_FATAL_FAILURE(Restart());
        EXPECT_TRUE(GetUIEntity().bMenusOpen) << "ended in play: " << inPlay;
        EXPECT_EQ(win32::testing::CursorDisplayCount(), overTheMenus) << "ended in play: " << inPlay;
    }
}

// A game started again in the process drives by the key bindings its folder holds at that start. The
// process's config read them once, when it was first asked for, perhaps in another folder or before the
// game's scripts were wired: a later start kept those, with W perhaps bound to nothing.
TEST_F(GameRun, AGameStartedAgainReadsTheKeyBindingsItsFolderHoldsThen)
{
    constexpr unsigned int kKeyW = 17;
    // The game is shut down before the file is written, because the input's destructor saves the
    // bindings as it goes. In the other order the old bindings would overwrite the ones prepared
    // here.
    m_game.OnShutdown();
    m_started = false;
    // A separate config object formats the file: the default bindings with W moved to stopping.
    // The process's own config is not touched, so the changed binding can reach it only through
    // the file.
    CConfigSystem rebound;
    rebound.SetDefaultBindings();
    rebound.SetKey(kKeyW, kKeyActionStop);
    m_folder.Write("scripts/UserKeyBindings.lua", rebound.FormatKeyBindings());
    ASSERT_TRUE(m_game.OnInitialise());
    ASSERT_TRUE(m_game.OnEngineStarted(m_window));
    m_started = true;
    EXPECT_EQ(GetConfigSystem()->GetKeyAction(kKeyW), kKeyActionStop);
}

// A start that fails at its last step, the menus', with every manager before it already running.
class GameStartWithoutTheMenus : public GameRun {
protected:
    // Left empty so that the base does not start the game. The test prepares the folder and the
    // engine itself and takes a file away before the start.
    void SetUp() override {}
};

TEST_F(GameStartWithoutTheMenus, ShutsDownEveryManagerStartedBeforeTheFailure)
{
    m_folder.CopyGameScripts();
    ASSERT_NO_FATAL_FAILURE(PrepareStart());
    std::filesystem::remove(CUIEntity::kMenuFile);
    // Taken before the start, which hides the cursor. The failed start has to undo that as well as
    // the managers, or the process would be left with its cursor hidden.
    const int cursorCount = win32::testing::CursorDisplayCount();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(m_game.OnEngineStarted(m_window));
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_NE(report.find("Error initializing game."), std::string::npos) << report;

    // From here on the checks match those after a normal shutdown: managers gone, members null,
    // the entity tree empty. A failed start therefore leaves nothing that a later start would trip
    // over.
    EXPECT_EQ(CFirstUseInstance<CEffectManager>::Find(), nullptr);
    EXPECT_EQ(m_game.pAudio, nullptr);
    EXPECT_EQ(m_game.pAIManager, nullptr);
    EXPECT_EQ(m_game.pCameraManager, nullptr);
    EXPECT_EQ(m_game.pInput, nullptr);
    EXPECT_EQ(m_game.pWorld, nullptr);
    EXPECT_EQ(m_game.GetIdleCamera(), nullptr);
    EXPECT_EQ(GetTextureManager().GetDictionary(), nullptr);
    EXPECT_FALSE(GetModelManager().IsAttached());
    EXPECT_EQ(m_game.GetFirstChild(), nullptr);
    EXPECT_FALSE(m_game.IsAttached());
    EXPECT_EQ(m_game.GetCharset(), nullptr);
    EXPECT_EQ(win32::testing::CursorDisplayCount(), cursorCount) << "the cursor the start hid is shown again";
    // As the shell does after a failed start.
    ShellCloseEngine();
}

// The texture manager saves before the engine closes and reads the file once the engine is open.
TEST_F(GameRun, TexturesLoadedInARunAreSavedAtShutDownAndServeTheNextStart)
{
    std::filesystem::create_directories(m_folder.Root() / "data" / "textures");
    ASSERT_TRUE(test_images::WritePatternPNG("data/textures/probe.png", 4, 4, 9));
    // Asking for the texture loads it into the dictionary, and that is what makes it part of the
    // file saved at shutdown.
    ASSERT_NE(GetTextureManager().GetTexture("probe.png"), nullptr);
    m_game.OnShutdown();
    m_started = false;
    ASSERT_TRUE(std::filesystem::exists(m_folder.Root() / "data" / "textures" / "textures.pak"));
    // With the picture deleted, the second start can find the texture only in textures.pak. Left
    // in place, a reload from the picture could hide a broken save.
    std::filesystem::remove(m_folder.Root() / "data" / "textures" / "probe.png");

    ASSERT_TRUE(m_game.OnInitialise());
    ASSERT_TRUE(m_game.OnEngineStarted(m_window));
    m_started = true;
    EXPECT_EQ(GetTextureManager().GetFileStatus(), kTextureFileRead);
    // Looked up directly in the dictionary, since GetTexture could try to load it. The name there
    // has no extension: "probe.png" is stored as "probe".
    EXPECT_NE(ox::TextureDictionaryFindNamedTexture(GetTextureManager().GetDictionary(), "probe"), nullptr);
}

TEST_F(GameRun, EveryFrameRunsTheProfiledSectionsInOrderAndPrintsTheReportWithTheCharset)
{
    struct SPrinted {
        std::string text;
        std::int32_t x, y;
    };
    // Static because the replacement below is stored as a plain function pointer, and a lambda
    // that captures cannot become one. It is emptied at the start since static contents outlast
    // the call.
    static std::vector<SPrinted> printed;
    printed.clear();
    // Starts from the table in use and replaces two entries, so the remaining charset calls keep
    // working. The table is a local that the shell points to, so it has to be taken out again
    // before the test returns.
    SShellCharsetCalls recording = ShellCharsetCalls();
    recording.print = [](ShellCharset charset, const char* text, std::int32_t x, std::int32_t y) {
        printed.push_back({text, x, y});
        return charset;
    };
    recording.frameBufferSize = [](std::int32_t* width, std::int32_t* height) {
        *width = 1024;
        *height = 768;
        return 1;
    };
    ShellSetCharsetCalls(&recording);

    Frames(3);
    printed.clear();  // the idle frames' title lines
    for (const char* section :
         {"Update", "Input", "Multiplayer", "UI", "World Update", "Audio Update", "Sound LOD", "Draw"}) {
        // Exactly three calls after three frames: each section runs once a frame, and nothing was
        // counted before them.
        EXPECT_EQ(GetProfiler().GetCallCount(section), 3) << section;
    }

    GetProfiler().bShowReport = true;
    std::int32_t row = 0;
    GetProfiler().DrawReport(&row);
    ShellSetCharsetCalls(nullptr);

    const char* const sections[] = {"Misc",         "Update",       "Input",     "Multiplayer", "UI",
                                    "World Update", "Audio Update", "Sound LOD", "Draw"};
    // Nine sections and two more lines. The first of the extra lines is the heading checked next;
    // the other follows the sections and its text is not checked.
    ASSERT_EQ(printed.size(), std::size(sections) + 2);
    EXPECT_EQ(printed[0].text, "CPU Percent:");
    for (std::size_t i = 0; i < std::size(sections); ++i) {
        const std::string& text = printed[i + 1].text;
        // The section's name is what follows the last run of two spaces. A name such as "World
        // Update" holds a single space and so comes out whole.
        EXPECT_EQ(text.substr(text.rfind("  ") + 2), sections[i]) << text;
    }
    // Flags 5: one cell in from the left and from the top; one glyph cell (9 × 15) per row.
    EXPECT_EQ(printed[0].x, 9);
    EXPECT_EQ(printed[0].y, 15);
    EXPECT_EQ(printed[1].y, 30);
}

// The calls of one frame that make the picture: begin scene, clear, the 2D draws, present.
std::vector<std::string> FrameCalls(const d3d9::NullDevice& device)
{
    std::vector<std::string> calls;
    for (const d3d9::RecordedCall& call : device.Calls().Calls()) {
        const std::string& method = call.method;
        if (method == "BeginScene" || method == "Clear" || method == "Present" || method.rfind("Draw", 0) == 0) {
            // A run of the same call is recorded once, so three DrawPrimitive calls in a row give
            // one entry. The result shows the order of the stages and does not depend on how many
            // batches each one needs.
            if (calls.empty() || calls.back() != method) {
                calls.push_back(method);
            }
        }
    }
    return calls;
}

TEST_F(GameRun, WithNoMenusAndNoLevelEachFrameIsClearedTextedAndShownThroughTheGamesOwnCamera)
{
    const ox::Camera* camera = m_game.GetIdleCamera();
    ASSERT_NE(camera, nullptr);
    ASSERT_NE(camera->depthBuffer, nullptr);
    // The menus draw their own picture while they are open, so they are closed to reach the game's
    // own camera.
    GetUIEntity().CloseMenu();
    EXPECT_EQ(camera->frameBuffer->width, GetShellState().clientWidth);
    EXPECT_EQ(camera->frameBuffer->height, GetShellState().clientHeight);
    d3d9::NullDevice& device = *d3d9::NullDevice::From(ox::d3d9Device.device);
    // A second frame shows that the first left the camera and the device in a state from which the
    // same sequence can run again.
    for (int frame = 0; frame < 2; ++frame) {
        device.ClearRecords();
        Frames(1);
        // The text in one indexed draw, then the engine's logo as a fan.
        EXPECT_EQ(FrameCalls(device),
                  (std::vector<std::string>{"BeginScene", "Clear", "DrawIndexedPrimitive", "DrawPrimitive", "Present"}))
            << "frame " << frame;
        const std::vector<d3d9::RecordedCall> clears = device.Calls().Named("Clear");
        ASSERT_EQ(clears.size(), 1u);
        // Arguments: count, flags, colour, depth, stencil.
        EXPECT_EQ(clears[0].arguments.at(1) & (D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER),
                  std::uint64_t{D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER});
        EXPECT_EQ(clears[0].arguments.at(2), 0xFF000000u) << "cleared to opaque black";
    }

    // The clear colour tells which path drew: opaque black from the game's own camera, zero from
    // the menus.
    GetUIEntity().ReturnToMainMenu();
    device.ClearRecords();
    Frames(1);
    EXPECT_EQ(device.Calls().Named("Clear").at(0).arguments.at(2), 0x00000000u) << "the menus draw instead";
}

TEST_F(GameRun, TheWorldDrawsAtMostSixtyPicturesASecondEndingEachCameraUpdateItBegan)
{
    d3d9::NullDevice& device = *d3d9::NullDevice::From(ox::d3d9Device.device);
    CWorldEntity& world = *m_game.pWorld;
    // The level's world is empty: the pictures are drawn through a placed view of it.
    const ox::BoundingBox box{{100.0f, 100.0f, 100.0f}, {-100.0f, -100.0f, -100.0f}};
    // The world pointer is set by hand, without loading a level. The box lists its upper corner
    // first and its lower corner second.
    world.engineWorld = ox::WorldCreate(&box);
    ASSERT_NE(world.engineWorld, nullptr);
    m_game.pCameraManager->AddView(Vec3());
    // The time owed lives for the process. Small steps up to a picture leave less than 5 ms owed, and
    // 8 ms more keep every count below clear of a picture's boundary.
    const unsigned settled = device.PresentCount();
    // A picture falls due every 1/60 s, about 16.7 ms, so five steps of 5 ms are enough to reach
    // one whatever was owed before. The loop stops at the first picture, which leaves less than
    // one step owed.
    for (int i = 0; i < 5 && device.PresentCount() == settled; ++i) {
        world.Render(0.005f);
    }
    ASSERT_EQ(device.PresentCount(), settled + 1);
    world.Render(0.008f);
    // After the 8 ms step, 8 to 13 ms are owed. Five steps of 10 ms raise that to 58 to 63 ms,
    // which holds three pictures (50 ms) but not four (66.7 ms), and 8 to 13 ms remain. The single
    // step of 100 ms would cover several pictures, yet one call draws at most one.
    const struct {
        float dt;
        int calls;
        unsigned pictures;
    } cases[] = {{0.010f, 5, 3}, {0.1f, 1, 1}};
    for (const auto& c : cases) {
        device.ClearRecords();
        const unsigned before = device.PresentCount();
        for (int i = 0; i < c.calls; ++i) {
            world.Render(c.dt);
            // Checked after each call, whether or not it drew: a camera update that was begun must
            // have ended by the time Render returns.
            EXPECT_EQ(ox::engineInstance->currentCamera, nullptr) << "an update left open";
        }
        EXPECT_EQ(device.PresentCount() - before, c.pictures) << c.dt;
        EXPECT_EQ(device.Calls().Count("BeginScene"), device.Calls().Count("EndScene")) << c.dt;
    }
    // The views go before the world they look at. The pointer is cleared after the destruction, so
    // that the game's shutdown does not find a world that no longer exists.
    m_game.pCameraManager->Clear();
    ox::WorldDestroy(world.engineWorld);
    world.engineWorld = nullptr;
}

TEST_F(GameRun, AResizeInFullScreenKeepsTheViewCameraAtTheModesSizeWithAFourToThreeWindow)
{
    const SShellEngineCalls& engine = ShellEngineCalls();
    SShellVideoMode mode{};
    ASSERT_TRUE(engine.getVideoModeInfo(engine.getCurrentVideoMode(), &mode));
    ASSERT_TRUE(mode.flags & kShellVideoModeFullScreen) << "the default options ask for full screen";

    // The rectangle is deliberately unlike the video mode in size and shape. In full screen the
    // camera has to keep the mode's size, and the height of its view window is 0.5 * 3 / 4 =
    // 0.375, not a value taken from 400 by 600.
    m_game.OnResize(SShellRect{0, 0, 400, 600});
    const ox::Camera* camera = m_game.GetIdleCamera();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->frameBuffer->width, mode.width);
    EXPECT_EQ(camera->frameBuffer->height, mode.height);
    EXPECT_EQ(camera->depthBuffer->width, mode.width);
    EXPECT_EQ(camera->depthBuffer->height, mode.height);
    EXPECT_FLOAT_EQ(camera->viewWindow.x, 0.5f);
    EXPECT_FLOAT_EQ(camera->viewWindow.y, 0.375f);
}

// The counter of the program's clock, moved by hand from the moment it is installed.
class CManualClock : public win32::CounterClock {
public:
    // The base is the real counter's present value, so the time goes on from readings taken before
    // the clock was installed. A base of zero would make time jump backwards for code that holds
    // an earlier stamp.
    CManualClock()
    {
        LARGE_INTEGER frequency{};
        LARGE_INTEGER count{};
        QueryPerformanceFrequency(&frequency);
        QueryPerformanceCounter(&count);
        m_iFrequency = frequency.QuadPart;
        m_iBase = count.QuadPart;
    }
    bool Frequency(LONGLONG* countsPerSecond) override
    {
        *countsPerSecond = m_iFrequency;
        return true;
    }
    // Turns the seconds set by the test into counts at the real frequency. At 10,000,000 counts a
    // second, 1.5 seconds put the reading 15,000,000 counts past the base.
    bool Counter(LONGLONG* count) override
    {
        *count = m_iBase + static_cast<LONGLONG>(fSeconds * static_cast<double>(m_iFrequency));
        return true;
    }
    // Seconds since construction. Tests raise this and do not lower it, as the real counter never
    // runs backwards.
    double fSeconds = 0.0;

private:
    LONGLONG m_iFrequency = 0;
    LONGLONG m_iBase = 0;
};

TEST_F(GameRun, FramesPerSecondCountsTheFramesOfTheLastSecond)
{
    CManualClock clock;
    win32::CounterClock* previous = win32::SetCounterClock(&clock);
    clock.fSeconds = 1.5;  // past any stamp an earlier frame left
    Frames(1);
    // Frames run at 1.8, 2.1, 2.4 and 2.7 s. The stamp set at 1.5 s is 0.9 s old at the third and
    // 1.2 s old at the fourth, so only the fourth closes the second and publishes a count of four.
    for (int i = 0; i < 4; ++i) {
        clock.fSeconds += 0.3;
        Frames(1);
    }
    EXPECT_EQ(m_game.GetFramesPerSecond(), 4) << "the frames of the second before the stamp moved";
    // At 3.2 s the stamp of 2.7 s is half a second old, so the published number stays while a new
    // count builds up.
    clock.fSeconds += 0.5;
    Frames(1);
    EXPECT_EQ(m_game.GetFramesPerSecond(), 4) << "unchanged within the second";
    // The clock is a local object, so the previous one has to return before this function ends.
    win32::SetCounterClock(previous);
}

TEST_F(GameRun, SinglePlayerLoadsTheMapAndTheHostsWaypointsAndRunsTheWorld)
{
    ASSERT_TRUE(m_game.StartSinglePlayer());
    EXPECT_EQ(m_game.GetState(), kGameStateSinglePlayer);
    EXPECT_EQ(m_game.GetAllowedPlayers(), 8);
    // Cuts off the notes from start-up and compares the level's part alone. The waypoint scripts
    // run after LoadLevel and before StartLevel, so they find the level built and the level starts
    // with its waypoints in place.
    EXPECT_EQ(ScriptText("handOver").substr(ScriptText("handOver").find("SetLevelProperties")),
              "SetLevelProperties;LoadLevel;LoadWaypointsRoadWarrior.lua;LoadWaypointsKorvath.lua;"
              "LoadWaypointsKorvath_DepotA.lua;LoadWaypointsKorvath_DepotB.lua;LoadWaypointsKorvath_DepotAB.lua;"
              "LoadWaypointsDrone.lua;LoadWaypointsFuelTruck.lua;LoadWaypoints.lua;StartLevel;");
    EXPECT_FALSE(GetMultiplayer().IsNetworked());

    // The world's own frame: its level time runs, and at 20 ms a frame each frame owes a picture.
    ASSERT_TRUE(m_game.pWorld->HasLevel());
    // The test map gives the player no car, whose start would close the menus.
    GetUIEntity().CloseMenu();
    CManualClock clock;
    win32::CounterClock* previous = win32::SetCounterClock(&clock);
    // This frame takes its stamp from the manual clock. The measurement starts after it, so the
    // real time that passed during loading is not counted in the level time.
    Frames(1);
    const d3d9::NullDevice& device = *d3d9::NullDevice::From(ox::d3d9Device.device);
    const unsigned pictures = device.PresentCount();
    const float levelTime = m_game.pWorld->GetLevelTime();
    // Two frames of 0.02 s move the level time by 0.04 s. Each is longer than the 16.7 ms between
    // pictures, so each draws one.
    for (int i = 0; i < 2; ++i) {
        clock.fSeconds += 0.02;
        Frames(1);
    }
    win32::SetCounterClock(previous);
    EXPECT_NEAR(m_game.pWorld->GetLevelTime(), levelTime + 0.04f, 1e-4f);
    EXPECT_EQ(device.PresentCount(), pictures + 2);
}

TEST_F(GameRun, ALevelFolderOutsideTheLevelsLoadsNoWaypointScripts)
{
    // The path climbs out of the levels folder and back down to a name that looks ordinary. The
    // check has to consider where the path leads and not just how it ends.
    m_game.pWorld->levelDef.strMapPath = "/../level_01/";
    testing::internal::CaptureStderr();
    EXPECT_FALSE(m_game.StartSinglePlayer());
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_NE(report.find("is not a folder inside ./data/levels"), std::string::npos) << report;
    // The refusal comes before any waypoint script is run and before the level starts, so the
    // notes hold neither.
    EXPECT_EQ(ScriptText("handOver").find("LoadWaypoints"), std::string::npos);
    EXPECT_EQ(ScriptText("handOver").find("StartLevel"), std::string::npos);
}

TEST_F(GameRun, SinglePlayerStandsStillBehindTheMenusExceptOnTheVehicleSelection)
{
    ASSERT_TRUE(m_game.StartSinglePlayer());
    CUIEntity& menus = GetUIEntity();
    menus.ReturnToMainMenu();
    const d3d9::NullDevice& device = *d3d9::NullDevice::From(ox::d3d9Device.device);
    const float levelTime = m_game.pWorld->GetLevelTime();
    const unsigned pictures = device.PresentCount();
    const int audioUpdates = GetProfiler().GetCallCount("Sound LOD");

    // Behind the main menu the level time must not move at all, hence the exact comparison. The
    // menus still draw a picture for each frame, and the audio section still runs.
    Frames(2);
    EXPECT_EQ(m_game.pWorld->GetLevelTime(), levelTime);
    EXPECT_EQ(device.PresentCount(), pictures + 2) << "the menus draw instead";
    EXPECT_EQ(GetProfiler().GetCallCount("Sound LOD"), audioUpdates + 2);

    // The vehicle selection is the exception: the level's time advances behind it.
    menus.OpenSpawnMenu();
    Frames(1);
    EXPECT_GT(m_game.pWorld->GetLevelTime(), levelTime);
}

TEST_F(GameRun, TheMapsPlayerLimitIsAWholeNumberFromOneToSixteen)
{
    // The script returns any Lua number. Fractions are cut (8.9 gives 8) and the result is held to
    // 1 through 16. 1e12 does not fit an int and 0/0 is not a number, and converting either
    // directly is undefined in C++, so the range has to be settled before the conversion.
    const struct {
        const char* returned;
        int allowed;
    } cases[] = {
        {"8", 8}, {"8.9", 8}, {"1", 1}, {"16", 16}, {"0", 1}, {"17", 16}, {"1e12", 16}, {"0/0", 1},
    };
    for (const auto& c : cases) {
        // The function is appended after the map's text, because in Lua a later definition
        // replaces an earlier one of the same name.
        m_folder.Write("scripts/LimitMap.lua",
                       std::string(kTestMap) + "function GetAllowedPlayers() return " + c.returned + " end\n");
        ASSERT_TRUE(m_game.LoadMapScript("./scripts/LimitMap.lua")) << c.returned;
        EXPECT_EQ(m_game.GetAllowedPlayers(), c.allowed) << c.returned;
    }
}

TEST_F(GameRun, AMissingMapIsReportedAndTheGameStaysUp)
{
    // The option names a script that does not exist. Single player and server start both read it,
    // so both calls below fail.
    GetConfigSystem()->SetElementString("mapScript", "./scripts/NoSuchMap.lua");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(m_game.StartSinglePlayer());
    EXPECT_FALSE(m_game.StartServer());
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_NE(report.find("Failed to load the map"), std::string::npos) << report;
    EXPECT_EQ(m_game.GetState(), kGameStateNone) << "a failed server start is back in the main menu's state";
    EXPECT_EQ(GetUIEntity().iMenuState, kMenuMain);
    EXPECT_FALSE(GetMultiplayer().IsServerActive());
    // One more frame shows that the game can still run after the failed starts.
    Frames(1);
}

TEST_F(GameRun, AServerWhoseLevelFailsAfterItStartedIsStopped)
{
    // The map script itself loads, but its level does not. The failure therefore comes after the
    // server has started, and the start has to undo the server as well as the level.
    m_folder.Write("scripts/TestMap.lua", std::string(kTestMap) + "levelLoads = false\n");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(m_game.StartServer());
    const std::string report = testing::internal::GetCapturedStderr();

    EXPECT_NE(report.find("Failed to start the map"), std::string::npos) << report;
    EXPECT_EQ(GetMultiplayer().GetServer(), nullptr);
    EXPECT_TRUE(GetUIEntity().bMenusOpen);
    EXPECT_EQ(m_game.GetState(), kGameStateNone);
    EXPECT_TRUE(m_game.pWorld->roadWarriors.empty()) << "the half-built level is cleared";

    m_folder.Write("scripts/TestMap.lua", kTestMap);
    ASSERT_TRUE(m_game.StartSinglePlayer());
    // Three and not more: road warriors left over from the failed level would be added to those of
    // the new one.
    EXPECT_EQ(m_game.pWorld->roadWarriors.size(), 3u) << "the next level builds on an empty world";
}

TEST_F(GameRun, AListenServerEndsAtOnceWhenItsLastClientLeavesDuringTheCountdown)
{
    // The pool is a local that the multiplayer object points to, so the last line of the test
    // takes it out again.
    CFirstCarPool pool;
    GetMultiplayer().SetRoadWarriorPool(&pool);
    ASSERT_TRUE(m_game.StartServer());
    ASSERT_NE(GetMultiplayer().GetServer(), nullptr);
    EXPECT_EQ(GetMultiplayer().GetServer()->GetStaticData().mapName, "Test Valley");
    CScriptedClient player;
    ASSERT_TRUE(player.Connect());
    // A connection needs both ends served, so the game's network and the player are pumped until
    // the server counts its peer.
    EXPECT_TRUE(PumpUntil({&player}, [] { return GetMultiplayer().GetPeerCount() == 1; }));
    m_game.EndGame(false, 10.0f);
    m_game.EndGame(false, 3.0f);
    EXPECT_EQ(m_game.GetEndCountdown(), 10.0f) << "the first countdown stays";

    // Nine of the ten seconds are left and the player is still connected, so the game stays in its
    // countdown.
    m_game.Update(1.0f);
    EXPECT_EQ(m_game.GetState(), kGameStateEnding);
    player.Interface().Disconnect(300);
    EXPECT_TRUE(PumpUntil({&player}, [] { return GetMultiplayer().GetPeerCount() == 0; }));
    // The trigger is due in 60 seconds, far past the steps made here, so an empty list can only
    // mean that the level was cleared.
    GetTriggerManager().AddTrigger(60, "Later", Vec3());
    // About nine seconds remain, yet this short step ends the game: a server with no client left
    // has nobody to wait for.
    m_game.Update(0.1f);
    EXPECT_EQ(m_game.GetState(), kGameStateNone);
    EXPECT_FALSE(GetMultiplayer().IsNetworked());
    EXPECT_TRUE(m_game.pWorld->roadWarriors.empty());
    EXPECT_TRUE(GetTriggerManager().timedTriggers.empty());
    GetMultiplayer().SetRoadWarriorPool(nullptr);
}

TEST_F(GameRun, TheScriptsEndOfALevelStopsTheSoundsShowsTheEndScreenAndClearsTheLevelTenSecondsOn)
{
    ASSERT_TRUE(m_game.StartSinglePlayer());
    fsound::StartRecordingCalls();
    m_game.pWorld->EndLevel(true, "The depots stand");
    m_game.Update(1.0f);
    // The second end replaces the text on the end screen but not the countdown, which went from 10
    // to 9 with the update above and is not set back to 10.
    m_game.pWorld->EndLevel(false, "Again");
    bool stoppedAll = false;
    for (const fsound::RecordedCall& call : fsound::RecordedCalls()) {
        stoppedAll = stoppedAll || (call.function == "FSOUND_StopSound" && call.numbers == std::vector<double>{-3});
    }
    EXPECT_TRUE(stoppedAll);
    EXPECT_EQ(GetUIEntity().iMenuState, kMenuEndScreen);
    EXPECT_EQ(GetUIEntity().strEndText, "Again");
    EXPECT_EQ(m_game.GetState(), kGameStateEnding);
    EXPECT_EQ(m_game.GetEndCountdown(), 9.0f) << "a second end keeps the running countdown";

    // Leaves 0.1 s of the countdown, so the level is still there. The step of 0.2 s further down
    // passes zero and clears it.
    m_game.Update(8.9f);
    EXPECT_TRUE(m_game.pWorld->HasLevel());
    CUIEntity& menus = GetUIEntity();
    const d3d9::NullDevice& device = *d3d9::NullDevice::From(ox::d3d9Device.device);
    unsigned pictures = device.PresentCount();
    m_game.Draw(0.1f);
    EXPECT_EQ(device.PresentCount(), pictures + 1) << "the end text stays on screen through the countdown";

    m_game.Update(0.2f);
    EXPECT_EQ(m_game.GetState(), kGameStateNone);
    EXPECT_FALSE(m_game.pWorld->HasLevel());
    EXPECT_EQ(menus.iMenuState, kMenuEndScreen) << "the end screen stays until its OK";
}

TEST_F(GameRun, AfterADeathAKeyOpensTheSpawnMenuAfterASecondAndTheNextKeyBringsANewCar)
{
    dinput::testing::ScriptedDeviceSource keys;
    // The spawn's models and the vehicle's health are set before the level starts and before the
    // spawn and the car are made from these definitions.
    GetWorldDefinitions().spawnDefs[kSpawnPlain].strModelPath = kUnitModel;
    GetWorldDefinitions().spawnDefs[kSpawnPlain].strDamagePath = kUnitModel;
    GetWorldDefinitions().vehicleDefs[0].iMaxHealth = 100;
    // The added BeginGame notes itself each time it runs, which lets the end of the test count how
    // often the game began.
    m_folder.Write("scripts/TestMap.lua", std::string(kTestMap) + "function BeginGame() Note(\"BeginGame\") end\n"
                                                                  "function OnRoadWarriorDestroyed() end\n");
    ASSERT_TRUE(m_game.StartSinglePlayer());
    CWorldEntity& world = *m_game.pWorld;
    ASSERT_NE(world.CreateSpawn(kSpawnPlain, true, Vec3(10.0f, 0.0f, 10.0f), Vec3(), "home"), nullptr);
    CRoadWarrior* car = world.AssignLocalVehicle(0);
    ASSERT_NE(car, nullptr);
    CUIEntity& menus = GetUIEntity();
    ASSERT_TRUE(menus.bMenusOpen) << "a car not yet in play chooses its spawn";
    EXPECT_EQ(menus.iMenuState, kMenuSpawnSelection);

    constexpr float kStep = 0.05f;
    // Scan codes: K is bound to giving up the car.
    constexpr int kKeyK = 37;
    constexpr int kKeyW = 17;
    // Update and Draw are called directly with a fixed step of 50 ms, so the number of frames sets
    // the time passed and the speed of the machine does not matter.
    const auto step = [this](int frames) {
        for (int i = 0; i < frames; ++i) {
            m_game.Update(kStep);
            m_game.Draw(kStep);
        }
    };
    // The key is down for one frame and up for the next, so each press is seen as a new one. A
    // press therefore takes two frames, 0.1 s.
    const auto press = [&](int code) {
        keys.SetKey(code, true);
        step(1);
        keys.SetKey(code, false);
        step(1);
    };
    EXPECT_TRUE(test::SpawnThroughMenu([&] { step(1); }));
    EXPECT_TRUE(car->alive);

    press(kKeyK);
    step(2);
    EXPECT_FALSE(car->alive) << "K gives the car up";
    // At most six frames, 0.3 s, have passed since the car was given up: two for K, two waiting
    // and two for this press. That is within the first second, so the key is ignored.
    press(kKeyW);
    EXPECT_FALSE(menus.bMenusOpen) << "a key within the first second after the death opens nothing";
    // 25 frames of 50 ms add 1.25 s and carry the time since the death past one second.
    step(25);
    press(kKeyW);
    ASSERT_TRUE(menus.bMenusOpen);
    EXPECT_EQ(menus.iMenuState, kMenuSpawnSelection);
    EXPECT_FALSE(car->alive) << "the key that opens the spawn menu chooses nothing";
    // The spawn menu opened with the last press, and the car is still dead. It takes a separate
    // choice in that menu to bring it back.
    EXPECT_TRUE(test::SpawnThroughMenu([&] { step(1); }));
    EXPECT_TRUE(car->alive);
    const std::string handOver = ScriptText("handOver");
    // The first and last occurrence being equal rules out a second BeginGame, but they are also
    // equal when there is none. The next check rules that out.
    EXPECT_EQ(handOver.find("BeginGame"), handOver.rfind("BeginGame")) << "the game begins once: " << handOver;
    EXPECT_NE(handOver.find("BeginGame"), std::string::npos);
}

TEST_F(GameRun, TheCountdownEndsTheGameAndQuittingDuringItStillStopsTheNetworkAndClearsTheLevel)
{
    ASSERT_TRUE(m_game.StartSinglePlayer());
    m_game.EndGame(false, 0.5f);
    // Leaves 0.1 s of the half second, so the level must still exist. The next step of 0.2 s
    // crosses zero.
    m_game.Update(0.4f);
    EXPECT_EQ(m_game.GetState(), kGameStateEnding);
    EXPECT_TRUE(m_game.pWorld->HasLevel());
    m_game.Update(0.2f);
    EXPECT_EQ(m_game.GetState(), kGameStateNone);
    EXPECT_FALSE(m_game.pWorld->HasLevel());

    ASSERT_TRUE(m_game.StartSinglePlayer());
    m_game.EndGame(false, 10.0f);
    // Copied because the test reads the world after OnShutdown. The game is ended in mid-countdown
    // here, so shutdown has to do the clearing that the countdown would have done.
    CWorldEntity* world = m_game.pWorld;
    GetTriggerManager().AddTrigger(Vec3(), 5.0f, "Near", kTriggerRoadWarriors);
    m_game.OnShutdown();
    m_started = false;
    EXPECT_TRUE(world->roadWarriors.empty());
    EXPECT_TRUE(GetTriggerManager().proximityTriggers.empty());
    EXPECT_FALSE(world->HasLevel());
    EXPECT_EQ(m_game.GetState(), kGameStateNone);
}

TEST_F(GameRun, AClientJoinsLoadsWithoutWaypointsTakesItsVehicleAndLeavesOnDisconnection)
{
    ASSERT_TRUE(m_game.JoinServer("127.0.0.1"));
    EXPECT_EQ(m_game.GetState(), kGameStateClient);
    EXPECT_FALSE(m_game.IsHost());
    EXPECT_TRUE(GetMultiplayer().IsClient());

    // Slots count from zero, so 2 is the third road warrior. The host chooses the slot, and the
    // client takes that vehicle as its own.
    ASSERT_TRUE(m_game.StartClient("./scripts/TestMap.lua", 2));
    // Waypoints serve the host's AI. A client loads the same map without them.
    EXPECT_EQ(ScriptText("handOver").find("LoadWaypoints"), std::string::npos);
    EXPECT_EQ(m_game.pWorld->GetLocalVehicle(), m_game.pWorld->roadWarriors.at(2));
    // A view of each of the three road warriors and the placed view: the player's car has its own already.
    EXPECT_EQ(m_game.pCameraManager->GetViews().size(), 4u);
    ASSERT_NE(m_game.pCameraManager->GetCurrentView(), nullptr);
    EXPECT_EQ(m_game.pCameraManager->GetCurrentView()->pTarget,
              static_cast<CEntity*>(m_game.pWorld->roadWarriors.at(2)));
    EXPECT_TRUE(m_game.pWorld->running);
    EXPECT_EQ(m_game.GetState(), kGameStateClient);

    // Losing the server moves the client to the ending state with no time left on the countdown,
    // so an update of zero seconds is enough to finish it.
    m_game.OnServerDisconnected("");
    EXPECT_EQ(m_game.GetState(), kGameStateEnding);
    EXPECT_EQ(GetUIEntity().iMenuState, kMenuMain);
    m_game.Update(0.0f);
    EXPECT_EQ(m_game.GetState(), kGameStateNone);
}

// A game started with "-join=HOST": the first frame connects and the menus wait in their connecting frame.
// No server answers on loopback: the attempt gives up after half a second.
class GameRunJoining : public GameRun {
protected:
    // The argument and the network settings have to be in place before the base set-up, which
    // starts the game with them. The loopback address keeps the attempt on this machine.
    void SetUp() override
    {
        m_arguments = "-join=127.0.0.1";
        netlib::Settings settings = netlib::DefaultSettings();
        settings.bindAddress = "127.0.0.1";
        settings.timeoutMilliseconds = 500;
        GetMultiplayer().SetNetworkSettings(settings);
        GameRun::SetUp();
    }

    // The game goes down first, while its settings still hold. The multiplayer object belongs to
    // the process, so the defaults are then put back.
    void TearDown() override
    {
        GameRun::TearDown();
        GetMultiplayer().SetNetworkSettings(netlib::DefaultSettings());
    }

    // The menu frame whose section of the menus' scene is showing: the last frame label at or before
    // the scene's keyframe.
    static int ShowingMenuFrame()
    {
        const CUIEntity& menus = GetUIEntity();
        const ox::Animation2D* scene = menus.GetAnimation();
        const std::int32_t keyframe = scene->subs[0].track.current;
        // Stays at -1 when no label lies at or before the keyframe.
        int showing = -1;
        std::int32_t start = -1;
        for (int frame = 0; frame < kMenuFrameCount; ++frame) {
            const std::int32_t label = menus.FrameLabel(static_cast<EMenuFrame>(frame));
            // Takes the label with the greatest keyframe that is not past the current one. With
            // labels at 0, 50 and 120 and the scene at 70, the frame labelled at 50 wins. A frame
            // without a label gives a negative index and is skipped before the label table is
            // read.
            if (label >= 0 && scene->labels[label].data <= keyframe && scene->labels[label].data > start) {
                start = scene->labels[label].data;
                showing = frame;
            }
        }
        return showing;
    }
};

TEST_F(GameRunJoining, TheFirstFrameJoinsTheHostWithTheMenusConnecting)
{
    // The join belongs to the first frame and not to the start: after it the game is a client
    // whose connection is still being attempted.
    Frames(1);
    EXPECT_EQ(m_game.GetState(), kGameStateClient);
    EXPECT_TRUE(GetMultiplayer().IsClient());
    EXPECT_TRUE(GetMultiplayer().GetClient()->IsConnecting());
    EXPECT_TRUE(GetUIEntity().bMenusOpen);
    EXPECT_EQ(GetUIEntity().iMenuState, kMenuJoining);
}

TEST_F(GameRunJoining, WithoutAServerTheJoinEndsInTheMenusConnectionFailedFrame)
{
    Frames(1);
    ASSERT_EQ(m_game.GetState(), kGameStateClient);
    // Bounded: four times the attempt's timeout.
    for (int frame = 0; frame < 400 && m_game.GetState() == kGameStateClient; ++frame) {
        Frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(m_game.GetState(), kGameStateNone);
    // One more frame before the scene is read, since the frame showing is worked out from the
    // animation's current keyframe.
    Frames(1);
    EXPECT_TRUE(GetUIEntity().bMenusOpen);
    EXPECT_EQ(GetUIEntity().iMenuState, kMenuMain);
    EXPECT_EQ(ShowingMenuFrame(), kFrameConnectionFailed);
    // Only the beginning is compared, because the message goes on with the time that was waited.
    EXPECT_THAT(GetUIEntity().strEndText, testing::StartsWith("The server could not be reached: no answer in "));
    EXPECT_FALSE(GetMultiplayer().GetClient() && GetMultiplayer().GetClient()->IsConnecting());
}

// The game's own join refused by a host's layer, each time for another reason, and what its Connection
// Failed notice says: the host full with its one player; the joiner's address with four players already,
// their connections a second old; and the address's connection credit spent by four that came and went
// just before.
TEST_F(GameRunJoining, ARefusedJoinSaysWhyOnTheConnectionFailedNotice)
{
    struct SCase {
        const char* what;
        std::uint16_t allowed;
        int others;
        bool othersStay;
        int thenMilliseconds;
        const char* text;
    };
    // The first case reaches the host's limit of one. The second keeps four connections and waits
    // 1.1 s, so that they are over a second old. The third allows eight players but has spent the
    // address's credit, and does not wait for it to come back.
    const SCase cases[] = {
        {"a full host", 1, 1, true, 0, "The server is full."},
        {"the fifth of an address", 8, 4, true, 1100, "Too many players from your network."},
        {"the address's credit spent", 8, 4, false, 0, "Try again in a moment."},
    };
    netlib::Settings settings = netlib::DefaultSettings();
    settings.bindAddress = "127.0.0.1";
    GetMultiplayer().SetNetworkSettings(settings);
    // Uses up the join from the command line, which would otherwise start in the middle of the
    // first case.
    Frames(1);
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        GetMultiplayer().Shutdown();
        netlib::ServerInterface* host = netlib::NetworkFactory::GetServerInterface(settings);
        ASSERT_TRUE(host->Start(c.allowed, 0, 0, CGame::kServerPort));
        std::vector<netlib::ClientInterface*> others;
        // Keeps the host and the other players going by draining their queues and giving back each
        // packet taken. The game's own client is not served here; in the later loop Frames does
        // that.
        const auto serve = [&] {
            while (netlib::Packet* packet = host->Receive()) {
                host->DeallocatePacket(packet);
            }
            host->FlushSends();
            for (netlib::ClientInterface* other : others) {
                while (netlib::Packet* packet = other->Receive()) {
                    other->DeallocatePacket(packet);
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        };
        for (int k = 0; k < c.others; ++k) {
            others.push_back(netlib::NetworkFactory::GetClientInterface(settings));
            ASSERT_TRUE(others.back()->Connect("127.0.0.1", CGame::kServerPort, 0, 0, 0));
        }
        // Bounded: two seconds.
        for (int round = 0; round < 400 && !std::all_of(others.begin(), others.end(),
                                                        [](auto* other) { return other->IsConnected(); });
             ++round) {
            serve();
        }
        for (netlib::ClientInterface* other : others) {
            ASSERT_TRUE(other->IsConnected());
            // Those that leave do so only after every one has connected, because it is the
            // completed connections that count against the address.
            if (!c.othersStay) {
                other->Disconnect(100);
            }
        }
        // 1100 / 5 gives 220 rounds of at least 5 ms each, so at least 1.1 s pass while the
        // connections are kept alive. Zero skips the wait.
        for (int round = 0; round < c.thenMilliseconds / 5; ++round) {
            serve();
        }
        // Puts the menus back into their connecting state, because the case before left them on
        // the failure notice.
        GetUIEntity().ShowJoining();
        ASSERT_TRUE(m_game.JoinServer("127.0.0.1"));
        for (int frame = 0; frame < 400 && m_game.GetState() == kGameStateClient; ++frame) {
            Frames(1);
            serve();
        }
        EXPECT_EQ(m_game.GetState(), kGameStateNone);
        Frames(1);
        EXPECT_EQ(ShowingMenuFrame(), kFrameConnectionFailed);
        EXPECT_EQ(GetUIEntity().strEndText, c.text);
        // Both ends are destroyed after each case. The next host starts on the same port and must
        // not meet this one or its connections.
        for (netlib::ClientInterface* other : others) {
            netlib::NetworkFactory::DestroyClientInterface(other);
        }
        netlib::NetworkFactory::DestroyServerInterface(host);
    }
}

// How long each held step of a busy joiner takes: half as long again as its layer's timeout.
constexpr std::chrono::milliseconds kHeldStep{1500};

// A host on its own thread, serving its connections every few milliseconds, that gives the first player
// to connect the third road warrior and notes whether it said it is ready and whether the layer lost it.
class ServedHost {
public:
    explicit ServedHost(const netlib::Settings& settings)
        : m_server(netlib::NetworkFactory::GetServerInterface(settings)), m_thread([this] { Run(); })
    {
    }
    // The order matters: the flag lets the loop end, the join waits until the thread has stopped
    // using the server, and only then is the server destroyed.
    ~ServedHost()
    {
        m_stopping = true;
        m_thread.join();
        netlib::NetworkFactory::DestroyServerInterface(m_server);
    }
    // The object owns a running thread that refers back to it, as well as the server, so a copy
    // would make no sense.
    ServedHost(const ServedHost&) = delete;
    ServedHost& operator=(const ServedHost&) = delete;

    // Written by the host's thread and read by the test's, hence atomic.
    std::atomic<bool> ready{false};
    std::atomic<bool> lost{false};

private:
    void Run()
    {
        // The record that names the map script is set before the server starts, so the first
        // player to connect already receives it.
        SServerStaticData data;
        data.mapScript = "./scripts/HeldMap.lua";
        const auto record = WriteServerStaticData(data);
        m_server->SetStaticServerData(record.data(), static_cast<int>(record.size()));
        m_server->Start(4, 0, 0, CGame::kServerPort);
        while (!m_stopping) {
            while (netlib::Packet* packet = m_server->Receive()) {
                Handle(*packet);
                m_server->DeallocatePacket(packet);
            }
            m_server->FlushSends();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // Disconnects on the serving thread once its loop is over, so the server is not used from
        // two threads at a time.
        m_server->Disconnect(0);
    }

    void Handle(const netlib::Packet& packet)
    {
        const std::uint8_t id = ReadMessageId(packet.data, static_cast<int>(packet.length));
        // A new connection is answered at once with a join message for slot 2, which sends the
        // client into loading the map. The later ready message shows that the load was completed.
        if (id == netlib::ID_NEW_INCOMING_CONNECTION) {
            CBitStream stream;
            SJoinMessage{packet.playerId, 2}.Write(stream);
            const SSendParameters send = GetSendParameters(ID_JOIN);
            m_server->Send(stream.Data(), stream.BytesUsed(), send.priority, send.reliability, send.channel,
                           packet.playerId, false);
        } else if (id == ID_CLIENT_READY) {
            ready = true;
        } else if (id == netlib::ID_CONNECTION_LOST || id == netlib::ID_DISCONNECTION_NOTIFICATION) {
            // A timeout and an orderly farewell both count as lost, because in this test the
            // joiner should still be there when it is checked.
            lost = true;
        }
    }

    netlib::ServerInterface* m_server;
    std::atomic<bool> m_stopping{false};
    // Declared last, because members are initialised in the order of their declaration: the server
    // and the flags have to exist before the thread starts and uses them.
    std::thread m_thread;
};

// A busy machine: the first frame, after it connected, and each step of the load (the map script, its
// level properties, the level's creation and its start) each take half as long again as the layer's
// timeout of a second, serving nothing. The joiner still loads, says it is ready and plays on, and
// neither side lost the other.
TEST_F(GameRunJoining, AJoinerWhoseFirstFrameAndLoadStepsOutlastTheTimeoutStaysConnected)
{
    netlib::Settings settings = netlib::DefaultSettings();
    settings.bindAddress = "127.0.0.1";
    settings.timeoutMilliseconds = 1000;
    GetMultiplayer().SetNetworkSettings(settings);
    // Gives the scripts a function that blocks the calling thread for the held step and returns no
    // values. The lambda captures nothing, as Lua needs a plain function pointer.
    lua_register(GetScripting().m_pLuaState, "Hold", [](lua_State*) {
        std::this_thread::sleep_for(kHeldStep);
        return 0;
    });
    // Hold is called in four places: as the file itself runs, in SetLevelProperties, in LoadLevel
    // and in StartLevel. Each outlasts the timeout by itself, so the connection has to be served
    // between the steps and survive each of them.
    m_folder.Write("scripts/HeldMap.lua", R"(
Hold()
function SetLevelProperties() Hold() end
function GetAllowedPlayers() return 8 end
function LoadLevel()
  Hold()
  if not CreateWorld() then return false end
  CreateRoadWarriors(3)
  return true
end
function StartLevel() Hold() return true end
)");
    ServedHost host(settings);
    Frames(1);
    ASSERT_TRUE(GetMultiplayer().GetClient() && GetMultiplayer().GetClient()->IsConnecting());
    // Stands in for a slow first frame: the connection has been started, and then nobody serves it
    // for 1.5 s against a timeout of one second.
    std::this_thread::sleep_for(kHeldStep);
    // Bounded: the held steps and ten seconds of frames.
    for (int frame = 0; frame < 2000 && !host.ready && m_game.GetState() == kGameStateClient; ++frame) {
        Frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(host.ready) << GetUIEntity().strEndText;
    // At least half a second of further play, so that a connection about to drop after the long
    // load has time to show it.
    for (int frame = 0; frame < 100; ++frame) {
        Frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(m_game.GetState(), kGameStateClient) << GetUIEntity().strEndText;
    EXPECT_EQ(m_game.pWorld->GetLocalVehicle(), m_game.pWorld->roadWarriors.at(2));
    EXPECT_FALSE(host.lost);
}

TEST_F(GameRun, AClientGivenASlotPastTheRoadWarriorsFailsToStartAndClearsTheLevel)
{
    // The level has road warriors 0 to 2, so 3 is the first slot past the end. 255, 256 and -1
    // probe the edges of a byte: 256 cut to eight bits would be 0, a valid slot, so the whole
    // number has to be compared.
    for (const int slot : {3, 255, 256, -1}) {
        ASSERT_TRUE(m_game.JoinServer("127.0.0.1"));
        testing::internal::CaptureStderr();
        EXPECT_FALSE(m_game.StartClient("./scripts/TestMap.lua", slot)) << slot;
        const std::string report = testing::internal::GetCapturedStderr();
        EXPECT_NE(report.find("Failed to start the map"), std::string::npos) << slot << report;
        EXPECT_EQ(m_game.pWorld->GetLocalVehicle(), nullptr) << slot;
        EXPECT_FALSE(m_game.pWorld->running) << slot;
        EXPECT_TRUE(m_game.pWorld->roadWarriors.empty()) << slot;
        EXPECT_FALSE(GetMultiplayer().IsClient()) << slot;
        // Completes the ending that the failed start began, so that the next slot is tried from
        // the idle state.
        m_game.Update(0.0f);
    }
}

TEST_F(GameRun, AClientLoadsNoMapScriptFromOutsideTheScriptAndLevelFolders)
{
    m_folder.Write("Outside.lua", "outsideRan = \"yes\"\n");
    // Three names for the same file: beside the script folder, through the script folder and out
    // again, and by its absolute path. A check of the beginning of the name alone would let the
    // second one through.
    const std::string outside[] = {"./Outside.lua", "./scripts/../Outside.lua",
                                   (m_folder.Root() / "Outside.lua").string()};
    for (const std::string& named : outside) {
        ASSERT_TRUE(m_game.JoinServer("127.0.0.1"));
        testing::internal::CaptureStderr();
        EXPECT_FALSE(m_game.StartClient(named, 0)) << named;
        const std::string report = testing::internal::GetCapturedStderr();
        EXPECT_NE(report.find("Warning"), std::string::npos) << named << report;
        EXPECT_NE(report.find("Failed to load the map"), std::string::npos) << named << report;
        // The file sets this variable when it runs, so the check shows that it was refused before
        // running and not after.
        EXPECT_EQ(ScriptText("outsideRan"), "") << named;
        EXPECT_FALSE(GetMultiplayer().IsClient()) << named;
        m_game.Update(0.0f);
    }
}

TEST_F(GameRun, AClientWhoseMapFailsStopsAndEnds)
{
    ASSERT_TRUE(m_game.JoinServer("127.0.0.1"));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(m_game.StartClient("./scripts/NoSuchMap.lua", 0));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Failed to load the map"), std::string::npos);
    EXPECT_FALSE(GetMultiplayer().IsClient());
    // A failed load leaves the game in its ending state, which the next update completes. A
    // refused connection, tried next, goes straight back to the idle state.
    EXPECT_EQ(m_game.GetState(), kGameStateEnding);

    ASSERT_TRUE(m_game.JoinServer("127.0.0.1"));
    GetUIEntity().ShowJoining();
    m_game.OnConnectionFailed("The server is full.");
    EXPECT_EQ(m_game.GetState(), kGameStateNone);
    EXPECT_EQ(GetUIEntity().iMenuState, kMenuMain);
    // The game is no longer a client, so a late failure or disconnection report must leave the
    // state alone.
    m_game.OnConnectionFailed("The server is full.");
    m_game.OnServerDisconnected("");
    EXPECT_EQ(m_game.GetState(), kGameStateNone) << "only a client reacts";
}

TEST_F(GameRun, TheMapScriptDefaultsAndIsWrittenBackToTheOptions)
{
    EXPECT_EQ(m_game.GetMapPath(), "/level_01/");
    std::string stored;
    // Read from the config and not from the game: the default has been stored as an option, where
    // the scripts and the next save find it.
    EXPECT_TRUE(GetConfigSystem()->GetElementString("mapPath", &stored));
    EXPECT_EQ(stored, "/level_01/");
    EXPECT_EQ(m_game.GetMapScript(), "./scripts/TestMap.lua");
}

TEST(GameImageReaders, TheAnswerToEventTenIsTheEnginesOneRegistrationCall)
{
    static int s_calls;
    static int s_answer;
    SShellEngineCalls calls = ShellEngineCalls();
    calls.registerImageReaders = [] {
        ++s_calls;
        return s_answer;
    };
    ShellSetEngineCalls(&calls);
    s_calls = 0;
    s_answer = 1;
    // The engine's answer decides the result: 1 becomes handled and 0 becomes failed. Two events
    // make two calls, so the registration is made once per event and its answer is not remembered.
    EXPECT_EQ(CGame::HandleAppEvent(kEventRegisterImageReaders, nullptr), kShellHandled);
    s_answer = 0;
    EXPECT_EQ(CGame::HandleAppEvent(kEventRegisterImageReaders, nullptr), kShellFailed);
    EXPECT_EQ(s_calls, 2);
    // The table is a local, so the shell must stop pointing to it before the test ends.
    ShellSetEngineCalls(nullptr);
}

TEST_F(GameRun, AResizeReachesTheCamerasAndTheMenus)
{
    ox::Camera* idle = m_game.GetIdleCamera();
    ASSERT_NE(idle, nullptr);
    // Zeroed first, so that the 0.5 expected below can only come from the resize and not from the
    // start.
    idle->viewWindow = ox::Vector2{0.0f, 0.0f};
    SShellRect rectangle{0, 0, 640, 480};
    EXPECT_EQ(CGame::HandleAppEvent(kEventClientSize, &rectangle), kShellHandled);
    EXPECT_FLOAT_EQ(idle->viewWindow.x, 0.5f);
    // An event that the game does not deal with is reported as not handled.
    EXPECT_EQ(CGame::HandleAppEvent(kEventFileToLoad, nullptr), kShellNotHandled);
}

// The program's start-up with failing set-up, through the shell's entry point: the message, then the
// end with exit code 0.
TEST(GameStartup, FailuresShowTheirMessageAndEndWithExitCodeZero)
{
    struct Case {
        const char* removed;
        const char* userConfig;
        const char* message;
    };
    // The first case lacks a set-up script. The second lacks the default options, and its user
    // options break off in the middle of a call, which Lua cannot parse. The two failures belong
    // to different systems and have to show different messages.
    const Case cases[] = {
        {"scripts/LuaSetup.lua", nullptr, "Cannot initialize scripting system."},
        {"scripts/DefaultConfig.lua", "SetElement(\"screenWidth\", ", "Cannot initialize config system."},
    };
    // No fixture connects the game to the shell here, so the handler is installed by hand and
    // removed at the end.
    ShellSetGameEventHandler(&CGame::HandleAppEvent);
    for (const Case& c : cases) {
        ScriptTestFolder folder;
        folder.CopyGameScripts();
        std::filesystem::remove(folder.Root() / c.removed);
        if (c.userConfig) {
            folder.Write("scripts/UserConfig.lua", c.userConfig);
        }
        // The program's name alone: with no start mode given, nothing but the broken set-up
        // decides how the run ends.
        const char* arguments[] = {"skarnholm"};
        win32::SetCommandLineFromArguments(1, arguments);

        testing::internal::CaptureStderr();
        const int exitCode = RunEntryPointAsAFreshProcess();
        const std::string report = testing::internal::GetCapturedStderr();
        EXPECT_EQ(exitCode, 0) << c.message;
        EXPECT_NE(report.find(c.message), std::string::npos) << report;
    }
    ShellSetGameEventHandler(nullptr);
}

}  // namespace

}  // namespace gd
