/*
 * Runs whole level loads through the started game and checks what they print, build, refuse and
 * leave behind. The tests on the shared fixture steer a load by rewriting the map script, the
 * level definition or the level archive, then call StartSinglePlayer and read the result from the
 * process-wide world and the captured standard error. That world outlives a single load, so the
 * tests that load repeatedly also check that a failed or cleared level leaves nothing in it. The
 * last test starts no game of its own: it runs the program from its entry point and closes the
 * window from inside the map script.
 */
#include "game/game.h"
#include "game/tests/entry_point_run.h"
#include "game/tests/game_run_fixture.h"
#include "platform/win32/command_line.h"
#include "platform/win32/message_queue.h"
#include "skel/shell_dispatch.h"
#include "skel/shell_main.h"
#include "skel/shell_services.h"
#include "world/drone.h"
#include "world/objective_vehicle.h"
#include "world/road_warrior.h"
#include "world/world_entity.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gd::test {

namespace {

// The lines printed with the charset, in order.
class PrintedLines {
public:
    PrintedLines()
    {
        // The list is static and keeps the lines of an earlier instance, so it starts empty here.
        s_lines.clear();
        m_calls = ShellCharsetCalls();
        // The lambda captures nothing, as it has to become a plain function pointer; that is why
        // the lines go to a static list and not to a member.
        m_calls.print = [](ShellCharset charset, const char* text, std::int32_t, std::int32_t) {
            s_lines.emplace_back(text);
            return charset;
        };
        ShellSetCharsetCalls(&m_calls);
    }
    // The shell holds a pointer into this object, so it is taken back before the object goes. The
    // test's local instance dies before the fixture's TearDown, so the shutdown never prints
    // through it.
    ~PrintedLines() { ShellSetCharsetCalls(nullptr); }
    // A copy would take the shell's calls away from the original as soon as it was destroyed.
    PrintedLines(const PrintedLines&) = delete;
    PrintedLines& operator=(const PrintedLines&) = delete;

    const std::vector<std::string>& Lines() const { return s_lines; }

private:
    static inline std::vector<std::string> s_lines;
    SShellCharsetCalls m_calls{};
};

using GameLevelLoading = GameRun;

// Checks the exact sequence of printed lines, so a missing, repeated or reordered step fails as
// well as a wrong text.
TEST_F(GameLevelLoading, EachStepIsAnnouncedByALoadingFrameWithoutAGameFrame)
{
    // Frames may have run before this point, so the count is compared with this one and not with
    // zero.
    const int updates = GetProfiler().GetCallCount("Update");
    PrintedLines printed;
    ASSERT_TRUE(m_game.StartSinglePlayer());

    std::vector<std::string> expected;
    // Three lines a step, the title, the level's name from UseTestLevel and the step: six steps
    // make 18 lines.
    for (const char* step : {"map script", "archive", "world", "creation calls", "models", "waypoint scripts"}) {
        expected.insert(expected.end(), {"Loading", "Test Valley", step});
    }
    EXPECT_EQ(printed.Lines(), expected);
    EXPECT_EQ(GetProfiler().GetCallCount("Update"), updates) << "no game frame ran while loading";
}

// Stores the good world and grid under the expected entry names, so a load succeeds only when the
// game derives the same names from the path.
TEST_F(GameLevelLoading, TheWorldEntryIsNamedByTheNineteenCharactersAfterTheFolderPart)
{
    const std::vector<Entry> good = GoodLevelEntries();
    struct Case {
        std::string levelPath;
        std::string entryBase;  // empty: the path is too short to name the entries
    };
    // The nineteen characters are counted in the archive's path, extension included.
    // "skarnholm_valley1" has 17, so the name runs on into ".zip" and becomes
    // "skarnholm_valley1.z", with the entries "skarnholm_valley1.z.bsp" and
    // "skarnholm_valley1.z.bin".
    const Case cases[] = {
        {kLevelPath, kBaseName},
        {kFolderPart + "skarnholm_valley1", "skarnholm_valley1.z"},
        {"./short", ""},
    };
    for (const Case& c : cases) {
        if (!c.entryBase.empty()) {
            LevelArchiveTest::WriteArchive(
                c.levelPath + ".zip", {{c.entryBase + ".bsp", good[0].second}, {c.entryBase + ".bin", good[1].second}});
        }
        m_game.pWorld->levelDef.strTerrainMapPath = c.levelPath;
        testing::internal::CaptureStderr();
        EXPECT_EQ(m_game.StartSinglePlayer(), !c.entryBase.empty()) << c.levelPath;
        const std::string report = testing::internal::GetCapturedStderr();
        EXPECT_EQ(m_game.pWorld->HasLevel(), !c.entryBase.empty()) << c.levelPath << report;
        // The next row has to start without a level, or its HasLevel check could pass on this
        // one's.
        m_game.ClearLevel();
    }
}

TEST_F(GameLevelLoading, ALevelDefinitionThePhysicsCannotTakeIsRefusedNamingTheMapScriptAndTheField)
{
    // The script defines SetLevelProperties twice and Lua keeps the later definition, so the
    // appended one replaces the test map's. It reaches the definition through gLevelDef, which the
    // recording setup script stores when the game hands it over.
    m_folder.Write("scripts/TestMap.lua",
                   std::string(kTestMap) + "function SetLevelProperties() gLevelDef.fGravity = -3e38 end\n");
    SLevelDefinition& level = m_game.pWorld->levelDef;
    const float gravity = level.fGravity;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(m_game.StartSinglePlayer());
    const std::string report = testing::internal::GetCapturedStderr();
    // The world outlives the test; the test maps set no gravity of their own.
    level.fGravity = gravity;
    EXPECT_NE(report.find("./scripts/TestMap.lua: SLevelDefinition.fGravity is -3e+38, not an amount"),
              std::string::npos)
        << report;
    EXPECT_FALSE(m_game.pWorld->HasLevel());
}

// Each row breaks the archive in one way and names the warning it must give. After all the
// failures the same game, not restarted, must still load a good level.
TEST_F(GameLevelLoading, ABrokenArchiveFailsWithItsWarningKeepsNothingAndTheMenusUpThenAGoodLevelLoads)
{
    const std::vector<Entry> good = GoodLevelEntries();
    const std::string& world = good[0].second;
    const std::string& grid = good[1].second;
    const std::string bsp = kBaseName + ".bsp";
    const std::string bin = kBaseName + ".bin";
    struct Case {
        const char* what;
        std::vector<Entry> entries;  // none: no archive at all
        const char* reason;
        bool damage = false;
    };
    // The grid is looked for before the world entry: with no archive at all both are missing, and
    // the warning is the grid's. "No world chunk" stores the grid's bytes under the world's name,
    // so the entry can be read but holds no world.
    const Case cases[] = {
        {"no archive", {}, "has no usable terrain grid"},
        {"no world entry", {{bin, grid}}, "has no readable world entry"},
        {"no grid entry", {{bsp, world}}, "has no usable terrain grid"},
        {"a short grid entry", {{bsp, world}, {bin, grid.substr(0, grid.size() - 1)}}, "has no usable terrain grid"},
        {"a damaged world entry", {{bsp, world}, {bin, grid}}, "has no readable world entry", true},
        {"no world chunk", {{bsp, grid}, {bin, grid}}, "holds no readable world"},
        {"a truncated world", {{bsp, world.substr(0, world.size() - 30)}, {bin, grid}}, "holds no readable world"},
    };
    // Engine objects alive before the first failure; a count that differs after a row means that
    // its load leaked some or freed too many.
    const ox::test::LiveObjects before = ox::test::CountLiveObjects();
    for (const Case& c : cases) {
        // The archive of the fixture or of the row before would otherwise still be there for the
        // row that wants none.
        std::filesystem::remove(kLevelPath + ".zip");
        if (!c.entries.empty()) {
            LevelArchiveTest::WriteArchive(kLevelPath + ".zip", c.entries);
        }
        if (c.damage) {
            DamageFirstEntry(kLevelPath + ".zip");
        }
        // The menus are closed first so that finding them open afterwards shows that the failed
        // start opened them.
        GetUIEntity().CloseMenu();
        testing::internal::CaptureStderr();
        EXPECT_FALSE(m_game.StartSinglePlayer()) << c.what;
        const std::string report = testing::internal::GetCapturedStderr();
        const std::size_t warning = report.find(std::string("Warning: the "));
        EXPECT_NE(report.find(c.reason), std::string::npos) << c.what << ": " << report;
        // The specific warning has to come before the general failure message. A missing warning
        // gives npos, the largest value, and fails this comparison too.
        EXPECT_LT(warning, report.find("Failed to start the map")) << c.what << ": " << report;
        EXPECT_TRUE(GetUIEntity().bMenusOpen) << c.what;
        EXPECT_FALSE(m_game.pWorld->HasLevel()) << c.what;
        EXPECT_TRUE(m_game.pWorld->vehicles.empty()) << c.what;
        EXPECT_TRUE(m_game.pWorld->groups.empty()) << c.what;
        EXPECT_EQ(ox::test::CountLiveObjects(), before) << c.what;
    }
    LevelArchiveTest::WriteArchive(kLevelPath + ".zip", good);
    ASSERT_TRUE(m_game.StartSinglePlayer());
    EXPECT_TRUE(m_game.pWorld->HasLevel());
    EXPECT_EQ(m_game.pWorld->roadWarriors.size(), 3u);
}

// A map whose level creates more than a call may and links waypoints, the first edge too early.
constexpr const char* kCrowdedMap = R"(
function SetLevelProperties() end
function GetAllowedPlayers() return 4 end
function LoadLevel()
  if not CreateWorld() then return false end
  AddEdgeRoadWarrior(1, 7, 8)
  CreateRoadWarriors(40)
  CreateObjectiveVehicles(30)
  CreateRoadWarriors(10)
  CreateDrones(25)
  AddWaypointRoadWarrior(7)
  AddWaypointRoadWarrior(8)
  AddEdgeRoadWarrior(2, 8, 9)
  return true
end
function StartLevel() return true end
)";

// The script asks for 40 and 10 road warriors, 30 objective vehicles and 25 drones. The calls are
// cut to 16, 10, 20 and 20, which gives 26 road warriors and 66 vehicles in all. The cap holds for
// a call and not for the level, as the second road-warrior call still adds its full 10.
TEST_F(GameLevelLoading, CreationCallsAreCappedPerCallNumberedInOrderAndEdgesWaitForWaypoints)
{
    m_folder.Write("scripts/CrowdedMap.lua", kCrowdedMap);
    GetConfigSystem()->SetElementString("mapScript", "./scripts/CrowdedMap.lua");
    testing::internal::CaptureStderr();
    ASSERT_TRUE(m_game.StartSinglePlayer());
    const std::string report = testing::internal::GetCapturedStderr();
    CWorldEntity& world = *m_game.pWorld;

    ASSERT_EQ(world.roadWarriors.size(), 26u);
    EXPECT_EQ(world.objectiveVehicles.size(), 20u);
    EXPECT_EQ(world.drones.size(), 20u);
    ASSERT_EQ(world.vehicles.size(), 66u);
    // The numbering runs on from the first call's 0 to 15 into the second call's 16 to 25.
    for (std::size_t i = 0; i < world.roadWarriors.size(); ++i) {
        EXPECT_EQ(world.roadWarriors[i]->listIndex, static_cast<std::uint8_t>(i));
    }
    EXPECT_EQ(world.vehicles[16], world.objectiveVehicles[0]) << "objective vehicles come after the first call";
    // The shared list keeps creation order: road warriors at 0 to 15, objective vehicles at 16 to
    // 35, the second call's road warriors at 36 to 45 and drones at 46 to 65.
    EXPECT_EQ(world.vehicles[36], world.roadWarriors[16]);
    EXPECT_EQ(world.vehicles[65], world.drones[19]);

    EXPECT_NE(report.find("Warning: Edge 1 of waypoint graph 0 comes before any waypoint"), std::string::npos)
        << report;
    const std::vector<SWaypointEdge>& edges = world.GetEdges(kGraphRoadWarrior);
    // Edge 1 was added before any waypoint and is dropped with the warning, so only edge 2 is
    // left. Its ends carry the waypoints' positions in the graph, not the numbers 7 and 8 the
    // script gave.
    ASSERT_EQ(edges.size(), 1u);
    EXPECT_EQ(edges[0].id, 2);
    EXPECT_EQ(edges[0].from.id, 1.0f) << "waypoint 8 is the second";
    EXPECT_EQ(edges[0].to.id, 0.0f) << "no waypoint 9: the first";
}

// The second clear finds a world that is already empty and must change nothing that the next load
// needs.
TEST_F(GameLevelLoading, ClearingTwiceIsSafeAndTheLevelLoadsAgainAfterAClear)
{
    ASSERT_TRUE(m_game.StartSinglePlayer());
    m_game.ClearLevel();
    m_game.ClearLevel();
    EXPECT_FALSE(m_game.pWorld->HasLevel());
    EXPECT_TRUE(m_game.pWorld->vehicles.empty());

    ASSERT_TRUE(m_game.StartSinglePlayer());
    EXPECT_TRUE(m_game.pWorld->HasLevel());
    EXPECT_EQ(m_game.pWorld->roadWarriors.size(), 3u);
    EXPECT_EQ(m_game.pWorld->groups.size(), 6u);
}

// The program run from its entry point with "-single": the engine's start writes the test level and
// binds the test map's calls; the map asks for the window to close while it builds the level.
struct SClosingRun {
    // Starts as true, so a false at the end shows that the map did call for the world and was
    // refused.
    static inline bool worldCreated = true;
    static inline int waypointScriptsRun = 0;

    static EShellResult HandleEvent(EShellEvent event, void* argument)
    {
        // The game answers first; the test level and the script calls are added only after a start
        // it has handled, over whatever that start has set.
        const EShellResult result = CGame::HandleAppEvent(event, argument);
        if (event == kEventStart && result == kShellHandled) {
            UseTestLevel(GetWorld()->levelDef);
            LevelArchiveTest::WriteArchive(kLevelPath + ".zip", GoodLevelEntries());
            lua_State* state = GetScripting().m_pLuaState;
            BindTestWorldCalls(state);
            lua_register(state, "CreateWorldRecorded", [](lua_State* lua) {
                worldCreated = GetWorld()->CreateWorld();
                lua_pushboolean(lua, worldCreated);
                return 1;
            });
            lua_register(state, "RequestClose", [](lua_State*) {
                // Posted, not sent: the message waits in the queue while the script goes on to its
                // next call, so the close is met inside the load.
                PostMessageA(GetShellState().window->window, WM_CLOSE, 0, 0);
                return 0;
            });
            lua_register(state, "WaypointScriptRan", [](lua_State*) {
                ++waypointScriptsRun;
                return 0;
            });
        }
        return result;
    }
};

// The close is asked for before the world is created. The refused creation makes LoadLevel return
// false, just as a failed load would, and the game has to tell the two apart.
constexpr const char* kClosingMap = R"(
function SetLevelProperties() end
function GetAllowedPlayers() return 1 end
function LoadLevel()
  RequestClose()
  if not CreateWorldRecorded() then return false end
  CreateRoadWarriors(2)
  return true
end
function StartLevel() return true end
)";

TEST(GameLevelLoadingClose, AClosedWindowEndsTheLoadAfterItsStepClearsTheLevelAndExitsNormally)
{
    ScriptTestFolder folder;
    folder.CopyGameScripts();
    folder.Write("scripts/UserConfig.lua", "SetElement(\"mapScript\", \"./scripts/ClosingMap.lua\")\n"
                                           "SetElement(\"mapPath\", \"/level_01/\")\n");
    folder.Write("scripts/ClosingMap.lua", kClosingMap);
    std::filesystem::create_directories(folder.Root() / "data" / "levels" / "level_01" / "scripts");
    // Every waypoint script counts its run, so a load that went on past the close would show in
    // the counter.
    for (const char* script : kWaypointScripts) {
        folder.Write(std::string("data/levels/level_01/scripts/") + script, "WaypointScriptRan()\n");
    }
    std::filesystem::create_directories(kFolderPart);
    ASSERT_NO_FATAL_FAILURE(EnsureMenuContent());
    ::setenv("SKARNHOLM_VIDEO", "null", 1);
    ::setenv("SKARNHOLM_SOUND", "null", 1);
    const char* arguments[] = {"skarnholm", "-single"};
    win32::SetCommandLineFromArguments(2, arguments);
    // Takes the place of the game's own handler for this run and passes each event on to it.
    ShellSetGameEventHandler(&SClosingRun::HandleEvent);

    testing::internal::CaptureStderr();
    const int exitCode = RunEntryPointAsAFreshProcess();
    const std::string report = testing::internal::GetCapturedStderr();
    // The handler is process-wide and would add this test's level to the games of later tests.
    ShellSetGameEventHandler(nullptr);
    ::unsetenv("SKARNHOLM_SOUND");

    EXPECT_EQ(exitCode, 0) << report;
    EXPECT_FALSE(SClosingRun::worldCreated) << "the load ends before the step after the close";
    EXPECT_EQ(SClosingRun::waypointScriptsRun, 0);
    EXPECT_FALSE(GetWorld()->HasLevel());
    EXPECT_TRUE(GetWorld()->vehicles.empty());
    EXPECT_EQ(report.find("Failed to start the map"), std::string::npos) << "a close is no failure: " << report;
}

}  // namespace

}  // namespace gd::test
