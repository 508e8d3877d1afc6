/*
 * Drives one AI manager through the life of a level: start, planning steps, events from the world,
 * restart and clearing. The fixture writes small waypoint tables into a temporary run folder and
 * points the shared world at them; the manager then reads the tables when a level starts and hands
 * the graphs to its planners. A derived fixture repeats the loading with the staged tables of a
 * sample level. What cannot be read from the manager directly is observed through captured stderr,
 * the profiler's call counts, or a name changed on a vehicle. The world, the scripting host and
 * the profiler are shared between tests, so what a test changes there is put back or reset.
 */
#include "ai/ai_debug_keys.h"
#include "ai/ai_manager_entity.h"
#include "ai/korvath/ai_high_kor_entity.h"
#include "ai/npc/ai_high_npc_entity.h"
#include "ai/roadwarrior/ai_high_rw_entity.h"
#include "ai/tests/ai_script_classes.h"
#include "ai/tests/world_graph_lists.h"
#include "ai/waypoint_graph.h"
#include "base/profiler.h"
#include "platform/crt/random.h"
#include "script/api/ai_script_api.h"
#include "script/tests/script_test_folder.h"
#include "world/road_warrior.h"
#include "world/spawn_point.h"
#include "world/world_definitions.h"
#include "world/world_entity.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>

namespace gd {
namespace {

// Indexed by graph kind, so the order matters. SetUp gives the table at index k exactly k + 1
// waypoints, which means that two swapped names show up as wrong counts: index 2, the drone table,
// must load 3 waypoints.
constexpr const char* kTableFiles[kWaypointGraphCount] = {
    "RoadWarriorWaypoints.lut",     "KorvathWaypoints.lut",        "DroneWaypoints.lut",
    "FuelTruckWaypoints.lut",       "KorvathWaypoints_DepotA.lut", "KorvathWaypoints_DepotB.lut",
    "KorvathWaypoints_DepotAB.lut",
};
// The trailing slash is needed because SetUp appends the table's name by plain string
// concatenation.
constexpr const char* kLevelScripts = "data/levels/test_level/scripts/";

// A run folder with the game's scripts, a host with the AI's script classes, and a level whose
// folder holds the tool's tables for seven graphs of 1 to 7 waypoints (kind k has k + 1).
class AIManager : public testing::Test {
protected:
    // Prepares what a level start reads, but does not start the level. Each test calls the start
    // itself, so it can first remove a table, define script functions or change the map path.
    void SetUp() override
    {
        m_folder.CopyGameScripts();
        // Installed before Init, and taken out again in TearDown so that this set of classes does
        // not stay behind for later tests.
        GetScripting().SetRegistration(&RegisterAIClasses);
        ASSERT_TRUE(GetScripting().Init());
        // The map path carries a slash at both ends. The manager's messages show how it is joined:
        // "./data/levels", then "/test_level/", then "scripts/" and the table's name.
        GetWorld()->levelDef.strMapPath = "/test_level/";
        std::filesystem::create_directories(m_folder.Root() / kLevelScripts);
        for (int kind = 0; kind < kWaypointGraphCount; ++kind) {
            m_lists.push_back(std::make_unique<CWorldGraphLists>(kind));
            CWorldGraphLists& lists = *m_lists.back();
            // The bound is inclusive: kind 0 gets waypoint 0 alone, kind 3 gets waypoints 0 to 3.
            // The differing counts let a test tell from a graph's size which table it was loaded
            // from.
            for (int i = 0; i <= kind; ++i) {
                lists.AddWaypoint(float(i), float(10 * i), 0.0f, 0.0f, 2.0f);
            }
            // An edge joins two waypoints and kind 0 has one, so that table is written without
            // edges.
            if (kind > 0) {
                lists.AddEdge(1, 0, 0, 1);
            }
            // The path is relative while the folder was created under Root(), so this relies on
            // the run folder being the working directory. A failed ASSERT here ends SetUp, and the
            // test body is then not run.
            ASSERT_TRUE(lists.WriteToolTable(std::string(kLevelScripts) + kTableFiles[kind]));
        }
    }
    // The world and the scripting host outlive the fixture, so the map path and the registration
    // are reset here. The fixture's own members are destroyed after this has run.
    void TearDown() override
    {
        GetWorld()->levelDef.strMapPath.clear();
        GetScripting().SetRegistration(nullptr);
    }

    void Start() { m_manager.InitLevelAI(); }

    // Members are destroyed in reverse order of declaration: first the manager, then the waypoint
    // lists, and the run folder last. Keep the manager at the end so that it never outlives the
    // other two.
    ScriptTestFolder m_folder;
    std::vector<std::unique_ptr<CWorldGraphLists>> m_lists;
    CAIManagerEntity m_manager;
};

// The return value tells whether the manager took the message. Message 7 is sent both before and
// after the start, since it has to be accepted with and without planners.
TEST_F(AIManager, AnswersItsMessagesAndLeavesTheRestToTheEntity)
{
    for (const std::int32_t id : {2, 7, 10, 25}) {
        EXPECT_TRUE(m_manager.SendSimpleMessage(id)) << id;
    }
    EXPECT_EQ(m_manager.GetHighRW(), nullptr) << "none of them starts the level";
    EXPECT_FALSE(m_manager.SendSimpleMessage(99));

    // Message 1 is the one that starts the level: the planner that was null above exists
    // afterwards.
    EXPECT_TRUE(m_manager.SendSimpleMessage(1));
    EXPECT_NE(m_manager.GetHighRW(), nullptr);
    EXPECT_TRUE(m_manager.SendSimpleMessage(7));
}

TEST_F(AIManager, InitLevelAILoadsTheSevenGraphsIntoTheirSlots)
{
    // Refused tables are reported on stderr, so empty output means that none of the seven was
    // refused.
    testing::internal::CaptureStderr();
    m_manager.InitLevelAI();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    for (int kind = 0; kind < kWaypointGraphCount; ++kind) {
        // ASSERT instead of EXPECT, because the next line dereferences the graph.
        ASSERT_NE(m_manager.GetGraph(kind), nullptr);
        EXPECT_EQ(m_manager.GetGraph(kind)->GetWaypointCount(), kind + 1) << kTableFiles[kind];
    }
    EXPECT_EQ(m_manager.GetKorvathGraph(), m_manager.GetGraph(kGraphKorvath));
    // A look at the routing data. The counts above cover the waypoints alone, while this entry
    // also has to come through from the table.
    EXPECT_EQ(m_manager.GetGraph(kGraphKorvathA)->GetNextHops()[1], 1);
}

// A table that cannot be opened costs one graph, not the level. Its slot still holds a graph
// object with no waypoints, the fuel truck graph still gets its 4 waypoints, and the Korvath
// planner is still created.
TEST_F(AIManager, AMissingTableWarnsAndLeavesItsGraphEmpty)
{
    // Removed after SetUp wrote it and before the start reads it.
    std::filesystem::remove(m_folder.Root() / kLevelScripts / "DroneWaypoints.lut");
    testing::internal::CaptureStderr();
    m_manager.InitLevelAI();
    const std::string warnings = testing::internal::GetCapturedStderr();
    EXPECT_NE(warnings.find("Waypoint table ./data/levels/test_level/scripts/DroneWaypoints.lut refused: it cannot "
                            "be opened"),
              std::string::npos)
        << warnings;
    EXPECT_EQ(m_manager.GetGraph(kGraphDrone)->GetWaypointCount(), 0);
    EXPECT_EQ(m_manager.GetGraph(kGraphFuelTruck)->GetWaypointCount(), 4);
    EXPECT_NE(m_manager.GetHighKor(), nullptr);
}

// The sample level as the content build stages it: the world holds what its seven waypoint scripts
// declare, and its folder the staged tables.
class SampleLevelAI : public AIManager {
protected:
    // Builds on the base fixture, then moves the map path to the sample level. The small tables
    // stay on disk under test_level, but the start no longer looks there.
    void SetUp() override
    {
        AIManager::SetUp();
        const std::filesystem::path staged = std::filesystem::path(SKARNHOLM_STAGE_DIR) / kSampleLevelScripts;
        ASSERT_TRUE(std::filesystem::is_directory(staged)) << "the stage target writes " << staged;
        std::filesystem::create_directories(m_folder.Root() / kSampleLevelScripts);
        // Without a recursive option this copies the files directly inside the folder and does not
        // descend into subfolders. Working on a copy lets a test delete a table without touching
        // the staged one.
        std::filesystem::copy(staged, m_folder.Root() / kSampleLevelScripts);
        GetWorld()->levelDef.strMapPath = "/level_01/";
        // Drops the small lists from the base SetUp before the lists for the same kinds are made
        // anew, so that the world holds just what the sample scripts declare.
        m_lists.clear();
        for (int kind = 0; kind < kWaypointGraphCount; ++kind) {
            std::ifstream script(staged / kSampleScripts[kind]);
            ASSERT_TRUE(script) << kSampleScripts[kind];
            m_lists.push_back(std::make_unique<CWorldGraphLists>(kind));
            // Stream buffer iterators take the script's text unchanged, whitespace and line breaks
            // included, where formatted reading would skip them.
            m_lists.back()->AddScript(
                std::string(std::istreambuf_iterator<char>(script), std::istreambuf_iterator<char>()));
        }
    }

    // No trailing slash here: this one is joined with the path operator, which adds the separator.
    static constexpr const char* kSampleLevelScripts = "data/levels/level_01/scripts";
    // Same index as kTableFiles: the script at index k declares the waypoints whose table is named
    // at index k there.
    static constexpr const char* kSampleScripts[kWaypointGraphCount] = {
        "LoadWaypointsRoadWarrior.lua",     "LoadWaypointsKorvath.lua",        "LoadWaypointsDrone.lua",
        "LoadWaypointsFuelTruck.lua",       "LoadWaypointsKorvath_DepotA.lua", "LoadWaypointsKorvath_DepotB.lua",
        "LoadWaypointsKorvath_DepotAB.lua",
    };
};

// Compares two independent sources: the waypoints the scripts declare in the world and those the
// manager loads from the tables. A table built from an older script shows up here as a differing
// count.
TEST_F(SampleLevelAI, InitLevelAILoadsTheSevenStagedTablesWithoutAWarning)
{
    testing::internal::CaptureStderr();
    m_manager.InitLevelAI();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    for (int kind = 0; kind < kWaypointGraphCount; ++kind) {
        const int declared = static_cast<int>(GetWorld()->GetWaypoints(kind).size());
        // Guards the comparison below, which would also hold if both the script and the table
        // yielded nothing.
        EXPECT_GT(declared, 1) << kTableFiles[kind];
        ASSERT_NE(m_manager.GetGraph(kind), nullptr);
        EXPECT_EQ(m_manager.GetGraph(kind)->GetWaypointCount(), declared) << kTableFiles[kind];
    }
}

// The same rule as for the small level, now with real content: the missing fuel truck table leaves
// an empty graph, the drone graph still matches its script, and the NPC planner exists although
// the fuel truck graph is empty.
TEST_F(SampleLevelAI, AMissingStagedTableWarnsWithoutACrashAndTheOthersLoad)
{
    std::filesystem::remove(m_folder.Root() / kSampleLevelScripts / "FuelTruckWaypoints.lut");
    testing::internal::CaptureStderr();
    m_manager.InitLevelAI();
    const std::string warnings = testing::internal::GetCapturedStderr();
    EXPECT_NE(warnings.find("./data/levels/level_01/scripts/FuelTruckWaypoints.lut refused"), std::string::npos)
        << warnings;
    EXPECT_EQ(m_manager.GetGraph(kGraphFuelTruck)->GetWaypointCount(), 0);
    EXPECT_EQ(m_manager.GetGraph(kGraphDrone)->GetWaypointCount(),
              static_cast<int>(GetWorld()->GetWaypoints(kGraphDrone).size()));
    EXPECT_NE(m_manager.GetHighNPC(), nullptr);
}

// Refusal goes by how the map path is written, not by where it ends up:
// "/test_level/../test_level/" leads back to a folder with good tables and is refused all the
// same. The other paths climb out at once, hold an empty part, name a drive or use backslashes.
TEST_F(AIManager, ALevelFolderLeadingOutOfTheLevelsIsRefusedAndItsGraphsStayEmpty)
{
    ::setenv("SKARNHOLM_NO_MESSAGE_BOX", "1", 1);
    for (const char* mapPath :
         {"/../test_level/", "/test_level/../test_level/", "//test_level/", "/C:/test_level/", "\\..\\outside\\"}) {
        // Each pass starts the level again without clearing it, since InitLevelAI drops what the
        // previous start made.
        GetWorld()->levelDef.strMapPath = mapPath;
        testing::internal::CaptureStderr();
        m_manager.InitLevelAI();
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_NE(errors.find("is not a folder inside ./data/levels"), std::string::npos) << mapPath << errors;
        // The table in test_level would give 4 waypoints, so 0 proves that it was not read, even
        // for the path that resolves to its folder.
        EXPECT_EQ(m_manager.GetGraph(kGraphFuelTruck)->GetWaypointCount(), 0) << mapPath;
        EXPECT_NE(m_manager.GetHighRW(), nullptr) << "the level's AI still starts";
    }
}

// Fixes which graph goes to which planner: the road warrior planner gets the graph of its own kind
// and the NPC planner the fuel truck graph. The Korvath team AI is not a separate object but the
// Korvath planner under another getter.
TEST_F(AIManager, StartCreatesThePlannersInOrderWithTheirGraphs)
{
    m_manager.InitLevelAI();
    ASSERT_NE(m_manager.GetHighRW(), nullptr);
    ASSERT_NE(m_manager.GetHighKor(), nullptr);
    EXPECT_NE(m_manager.GetHighKor()->GetHomeGroup(), nullptr) << "the Korvath planner is initialised";
    EXPECT_EQ(m_manager.GetHighRW()->GetWaypointGraph(), m_manager.GetGraph(kGraphRoadWarrior));
    EXPECT_EQ(m_manager.GetHighNPC()->GetWaypointGraph(), m_manager.GetGraph(kGraphFuelTruck));
    EXPECT_EQ(m_manager.GetKorvathTeamAI(), m_manager.GetHighKor());
    EXPECT_FALSE(m_manager.IsDepotAFound());
}

TEST_F(AIManager, StartHandsTheTuningRecordToTheScriptsAndAsksForTheRoadWarriorLines)
{
    // Both functions must exist before the start, which calls them. The first changes two fields
    // and keeps its argument in the global "handed", so that the script side can be asked about
    // the same record later. 7.5 has an exact float value, hence the plain equality below.
    RunLua("function SetKorAIData(data) data.m_fPaintTargetTime = 7.5 data.m_iRWVehicleMaxThreat = -3 "
           "handed = data end\n"
           "function GetRWShowLines() return true end");
    // Turned on beforehand so that the last check means something: the start switches the Korvath
    // lines off, while the road warrior lines follow the script's answer.
    m_manager.ToggleShowKorvathLines();
    Start();
    const SKorScriptedData* data = m_manager.GetKorScriptedData();
    // Read from the manager's own record, so the script's assignment has reached it directly.
    EXPECT_EQ(data->m_fPaintTargetTime, 7.5f);
    EXPECT_EQ(data->m_iRWVehicleMaxThreat, -3);
    EXPECT_EQ(EvaluateLua("", "handed.m_fPaintTargetTime"), "7.5") << "a reference, not a copy";
    EXPECT_TRUE(m_manager.GetShowRWLines());
    EXPECT_FALSE(m_manager.GetShowKorvathLines());
}

// Runs without a start: the getter makes the record on first use and returns the same one
// afterwards. Scripts may set just a few fields, so the others have to read as zero and not as
// leftover memory.
TEST_F(AIManager, TheTuningRecordStartsZeroed)
{
    const SKorScriptedData* data = m_manager.GetKorScriptedData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data, m_manager.GetKorScriptedData()) << "made once";
    // The fields are listed by hand, so a field added to the record is covered only once it is
    // added here or in the list below.
    const float floats[] = {data->m_fPaintTargetTime,
                            data->m_fObjPriorityObjectiveBuilding,
                            data->m_fObjPriorityTargetedBuilding,
                            data->m_fObjPriorityObjectiveVehicle,
                            data->m_fObjPriorityTargetedVehicle,
                            data->m_fDroneSpawnTime,
                            data->m_fDroneSpawnCycleTime,
                            data->m_fDroneTargetingRadius,
                            data->m_fDroneWaypointRadius,
                            data->m_fWeaponShootTime,
                            data->m_fWeaponShootVariation};
    for (const float value : floats) {
        EXPECT_EQ(value, 0.0f);
    }
    for (const std::int32_t value : {data->m_iObjectiveBuildingMaxThreat, data->m_iTargetedBuildingMaxThreat,
                                     data->m_iObjectiveVehicleMaxThreat, data->m_iRWVehicleMaxThreat}) {
        EXPECT_EQ(value, 0);
    }
}

// A restart replaces the planners, so pointers obtained before InitLevelAI must not be used after
// it.
TEST_F(AIManager, ASecondStartClearsTheFirstStartsObjectsFirst)
{
    // Under the leak checker, the first start's planners, graphs and record must not be lost either.
    Start();
    // Marks the first planner. Comparing addresses would prove little, as the new planner may be
    // allocated where the old one was; an empty project list does tell them apart.
    m_manager.CreateRWProject("Hold the bridge", 0, kProjectHold);
    m_manager.InitLevelAI();
    ASSERT_NE(m_manager.GetHighRW(), nullptr);
    EXPECT_TRUE(m_manager.GetHighRW()->GetProjects().empty()) << "a new planner";
    EXPECT_NE(m_manager.GetKorScriptedData(), nullptr);
}

// Clear removes the objects of the level but not the debug switches, which belong to the manager
// itself.
TEST_F(AIManager, ClearDestroysWhatTheStartMadeAndKeepsTheSwitches)
{
    RunLua("function GetRWShowLines() return true end");
    Start();
    m_manager.Clear();
    EXPECT_EQ(m_manager.GetHighRW(), nullptr);
    EXPECT_EQ(m_manager.GetHighNPC(), nullptr);
    EXPECT_EQ(m_manager.GetHighKor(), nullptr);
    // After Clear a slot is null, unlike the slot of a refused table, which holds an empty graph.
    // Callers have to expect both.
    for (int kind = 0; kind < kWaypointGraphCount; ++kind) {
        EXPECT_EQ(m_manager.GetGraph(kind), nullptr);
    }
    EXPECT_EQ(m_manager.GetKorvathGraph(), nullptr) << "it pointed at a graph that is gone";
    EXPECT_TRUE(m_manager.GetShowRWLines());

    // Without planners the planners' operations do nothing.
    m_manager.CreateRWProject("p", 10, EProjectType(0));
    m_manager.TriggerSpawn();
    m_manager.AddRoadWarriorBot(nullptr);
    // -1 stands for no bot. The same answer comes from a planner that exists but has no bots.
    EXPECT_EQ(m_manager.ReleaseRoadWarriorBot(), -1);
    // With a Korvath planner this very depot would count as depot A, so the flag staying false
    // shows that the report was ignored.
    const CSpawnPoint depot(0, kSpawnFuelDepot, Vec3(), ox::Quaternion{0, 0, 0, 1}, "spawnpoint_objective0");
    m_manager.KorvathTeamFoundSpawnPoint(&depot);
    EXPECT_FALSE(m_manager.IsDepotAFound());
}

// Each Update is one planning step and enters each section once, whatever time it is given: two
// calls with different times make two counts. The profiler is shared, hence the resets before and
// after.
TEST_F(AIManager, EachPlanningStepRunsFourProfiledSectionsInOrder)
{
    Start();
    CProfiler& profiler = GetProfiler();
    profiler.Reset();
    m_manager.Update(0.25f);
    m_manager.Update(0.5f);
    const char* sections[] = {"AI Planning - RW", "AI Planning - NPC", "AI Planning - Korvath", "Vehicle Distance"};
    for (const char* section : sections) {
        EXPECT_EQ(profiler.GetCallCount(section), 2) << section;
    }

    // Static because the printer is a plain function pointer: the lambda may not capture, but it
    // can reach a static local. It is cleared since it keeps its content between runs of the test.
    static std::vector<std::string> printed;
    printed.clear();
    const ProfilerLinePrinter previous = SetProfilerLinePrinter(
        [](const char* text, std::int32_t, std::int32_t, std::int32_t) { printed.push_back(text); });
    profiler.bShowReport = true;
    std::int32_t row = 0;
    profiler.DrawReport(&row);
    profiler.bShowReport = false;
    // Put back before the checks, so that later reports do not go on filling this vector.
    SetProfilerLinePrinter(previous);
    // Counts say nothing about order, so the order is taken from the report: its lines are scanned
    // from top to bottom and the section names collected as they appear. A section missing, listed
    // twice or out of place makes the vectors differ.
    std::vector<std::string> order;
    for (const std::string& line : printed) {
        for (const char* section : sections) {
            if (line.find(section) != std::string::npos) {
                order.push_back(section);
            }
        }
    }
    EXPECT_EQ(order, std::vector<std::string>(std::begin(sections), std::end(sections)));
    profiler.Reset();
}

// A frame plans when the physics did not step and the caller has authority; the other frames add
// their time to the sum for the next step. In the table the third frame is the first to meet both
// conditions, so its step stands for 0.125 + 0.25 + 0.5 = 0.875.
TEST_F(AIManager, ThePlanningGateSumsFrameTimesAndPlansOnlyOnAuthorityFramesWithoutAPhysicsStep)
{
    Start();
    struct Frame {
        float dt;
        bool stepped;
        bool authority;
        // The running total of steps after this frame, not the steps within it: the last frame
        // does not plan and still expects 2.
        int expectedSteps;
    };
    CProfiler& profiler = GetProfiler();
    profiler.Reset();
    const Frame frames[] = {
        {0.125f, true, true, 0},   // the physics stepped
        {0.25f, false, false, 0},  // no authority
        {0.5f, false, true, 1},    // every frame's time since the last step
        {0.0625f, false, true, 2}, {0.125f, true, false, 2},
    };
    for (const Frame& frame : frames) {
        m_manager.RunPlanningFrame(frame.dt, frame.stepped, frame.authority);
        EXPECT_EQ(profiler.GetCallCount("AI Planning - RW"), frame.expectedSteps);
    }
    profiler.Reset();
}

// Each reported depot sets its own flag, and the two flags together pick the graph, so the order
// of the reports does not matter. A reported spawn point other than a plain one also adds a group,
// even when it is reported twice: depot A twice gives graph A and 2 groups, 3 with the home group.
// The medium vehicle spawn point adds a group but leaves the graph alone.
TEST_F(AIManager, DepotsFoundInEitherOrderLeadToTheBothDepotsGraph)
{
    struct Case {
        std::vector<const CSpawnPoint*> found;
        int expectedGraph;
        std::size_t expectedGroups;  // besides the home group
    };
    // Buildings of definitions without models: only their type and name matter here.
    const auto building = [](std::int32_t type, const char* name) {
        return std::make_unique<CSpawnPoint>(0, type, Vec3(), ox::Quaternion{0, 0, 0, 1}, name);
    };
    // These own the spawn points for the whole test, since the cases below hold plain pointers to
    // them.
    const auto depotAOwned = building(kSpawnFuelDepot, "spawnpoint_objective0");
    const auto depotBOwned = building(kSpawnFuelDepot, "spawnpoint_objective1");
    const auto otherOwned = building(kSpawnFuelDepot, "spawnpoint_objective7");
    const auto plainOwned = building(kSpawnPlain, "spawnpoint_light0");
    const auto lightOwned = building(kSpawnMediumVehicles, "spawnpoint_light1");
    const CSpawnPoint* depotA = depotAOwned.get();
    const CSpawnPoint* depotB = depotBOwned.get();
    const CSpawnPoint* otherBuilding = otherOwned.get();
    const CSpawnPoint* plain = plainOwned.get();
    const CSpawnPoint* light = lightOwned.get();
    // Any fuel depot but the second counts as the first for the planner.
    const Case cases[] = {
        {{depotA, depotB}, kGraphKorvathAB, 2},
        {{depotB, depotA}, kGraphKorvathAB, 2},
        {{depotA, depotA}, kGraphKorvathA, 2},
        {{depotB}, kGraphKorvathB, 1},
        {{otherBuilding}, kGraphKorvathA, 1},
        {{plain}, kGraphKorvath, 0},
        {{light}, kGraphKorvath, 1},
    };
    for (const Case& c : cases) {
        // A new start for each case, because flags and groups add up: depot A from one case and
        // depot B from the next would otherwise select the graph for both.
        Start();
        for (const CSpawnPoint* spawnPoint : c.found) {
            m_manager.KorvathTeamFoundSpawnPoint(spawnPoint);
        }
        // A null report has to change neither the graph nor the number of groups checked next.
        m_manager.KorvathTeamFoundSpawnPoint(nullptr);
        EXPECT_EQ(m_manager.GetKorvathGraph(), m_manager.GetGraph(c.expectedGraph)) << c.found.front()->GetName();
        EXPECT_EQ(m_manager.GetHighKor()->GetGroups().size(), c.expectedGroups + 1) << c.found.front()->GetName();
    }
    // The first cases found depot A, so its flag being false here also shows that a start resets
    // it.
    Start();
    m_manager.KorvathTeamFoundSpawnPoint(depotB);
    EXPECT_TRUE(m_manager.IsDepotBFound());
    EXPECT_FALSE(m_manager.IsDepotAFound());
}

// The number is a position among the four Korvath graphs and not a graph kind, so it must not be
// passed to GetGraph. 4 and -1 lie just outside the range and leave the last choice, the graph for
// both depots, in place.
TEST_F(AIManager, KorvathGraphsAreSelectedByNumberAndOtherNumbersLeaveTheChoice)
{
    Start();
    const int kinds[] = {kGraphKorvath, kGraphKorvathA, kGraphKorvathB, kGraphKorvathAB};
    for (int which = 0; which < 4; ++which) {
        m_manager.SelectKorvathGraph(which);
        EXPECT_EQ(m_manager.GetKorvathGraph(), m_manager.GetGraph(kinds[which]));
    }
    m_manager.SelectKorvathGraph(4);
    m_manager.SelectKorvathGraph(-1);
    EXPECT_EQ(m_manager.GetKorvathGraph(), m_manager.GetGraph(kGraphKorvathAB));
}

// The shift is random between -5 and 5 and the result is held within 1 to 100. Priority 1 can
// reach 6 but not fall below 1, 100 ranges from 95 to 100, and -50 ends at 1 whatever the shift.
// Zero is exempt and stays 0. The largest int has to give 100 too, so adding the shift must not
// overflow.
TEST_F(AIManager, ScriptedProjectPrioritiesMoveByUpToFiveWithinOneToAHundred)
{
    Start();
    struct Case {
        int priority;
        int lowest;
        int highest;
    };
    const Case cases[] = {
        {0, 0, 0}, {1, 1, 6}, {100, 95, 100}, {-50, 1, 1}, {std::numeric_limits<int>::max(), 100, 100}};
    for (const Case& c : cases) {
        // Both start outside the range of possible priorities, so the first project replaces them.
        int seenLowest = 1000;
        int seenHighest = -1000;
        for (unsigned int seed = 1; seed <= 200; ++seed) {
            // Fixed seeds make the draws the same in each run, which is why the test can demand
            // that both ends of the range are reached.
            crt::SeedRandom(seed);
            m_manager.CreateRWProject("Hold the bridge", c.priority, kProjectHold);
            // Projects are appended and keep piling up over the seeds, so the newest is the last
            // one.
            const int given = m_manager.GetHighRW()->GetProjects().back().priority;
            seenLowest = std::min(seenLowest, given);
            seenHighest = std::max(seenHighest, given);
        }
        EXPECT_EQ(seenLowest, c.lowest) << c.priority;
        EXPECT_EQ(seenHighest, c.highest) << c.priority;
    }
    // Priority 0 is not shifted, so the stored value can be compared exactly.
    m_manager.CreateRWProject("Hold the bridge", 0, kProjectHold);
    const SRWProject& created = m_manager.GetHighRW()->GetProjects().back();
    EXPECT_EQ(created.name, "Hold the bridge");
    EXPECT_EQ(created.priority, 0);
    EXPECT_EQ(created.type, kProjectHold);
}

TEST_F(AIManager, TheScriptMethodsAndHandOversReachTheirPlanners)
{
    Start();
    testing::internal::CaptureStderr();
    // An identity is attached to a project made earlier. With none there it is refused with a
    // message and not kept for later, which the single identity found below confirms.
    m_manager.AddRWProjectIdentity(kProjectIdentityEscort, kVehicleClassHeavy, kIdentityActionFollow, EActionTarget(8),
                                   kIdentityTargetTankWeapon);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("before any project"), std::string::npos);
    m_manager.CreateRWProject("Hold the bridge", 50, kProjectHold);
    m_manager.AddRWProjectIdentity(kProjectIdentityEscort, kVehicleClassHeavy, kIdentityActionFollow, EActionTarget(8),
                                   kIdentityTargetTankWeapon);
    // The project was created with 45 to 55, and this call brings it to 0. The floor here is 0,
    // whereas a nonzero priority at creation stops at 1.
    m_manager.ModifyRWProjectPriority("Hold the bridge", -200);
    m_manager.AddRWName("Rust");
    // The reference is valid as long as the level is neither restarted nor cleared, both of which
    // destroy the planner.
    const CAIHighRWEntity& planner = *m_manager.GetHighRW();
    ASSERT_EQ(planner.GetProjects().size(), 1u);
    const SRWProject& project = planner.GetProjects().front();
    ASSERT_EQ(project.identities.size(), 1u) << "the identity given before any project is refused";
    EXPECT_EQ(project.identities[0].vehicleClass, kVehicleClassHeavy);
    EXPECT_EQ(project.identities[0].actionTarget, 8);
    EXPECT_EQ(project.identities[0].identityTarget, kIdentityTargetTankWeapon);
    EXPECT_EQ(project.priority, 0);
    EXPECT_EQ(planner.GetNamePool(), std::vector<std::string>{"Rust"});
    m_manager.TriggerSpawn();
    // Anything written to stderr about the null bot is captured and dropped, as its text is not
    // part of this test.
    testing::internal::CaptureStderr();
    m_manager.AddRoadWarriorBot(nullptr);
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(planner.GetBots().empty());
    EXPECT_EQ(m_manager.ReleaseRoadWarriorBot(), -1);
    // A vector built from a count alone holds null pointers, so the planner receives a null tank
    // with three null weapons. The drones and enemies below are null in the same way.
    m_manager.AddKorvathTank(nullptr, std::vector<CWeapon*>(3));
    m_manager.AddKorvathDrones(std::vector<CDrone*>(2));
    m_manager.AddKorvathEnemies(std::vector<CRoadWarrior*>(4));
    const CSpawnPoint depot(0, kSpawnFuelDepot, Vec3(30, 0, 40), ox::Quaternion{0, 0, 0, 1}, "spawnpoint_objective1");
    m_manager.AddObjectiveVehicle(nullptr, depot.position);
    m_manager.OnBuildingDestroyed(&depot);
    m_manager.OnBuildingDestroyed(nullptr);
    EXPECT_TRUE(m_manager.GetHighNPC()->GetVehicles().empty()) << "no tanker, no tanker AI";
    EXPECT_TRUE(m_manager.GetHighKor()->IsDroneSpawnRequested());
    EXPECT_TRUE(m_manager.GetHighKor()->GetUnits().empty()) << "absent vehicles make no units";
}

// The events go through the world's interface to the AI and may arrive before a level starts or
// after it is cleared. The car's name makes the effect visible: it becomes "DeadAI" while planners
// exist and stays "Car" otherwise.
TEST_F(AIManager, VehicleEventsReachTheirPlannersOnlyWhileThePlannersExist)
{
    // A car of no class, made while the tables hold no definitions, so nothing loads a model.
    CWorldDefinitions& definitions = GetWorldDefinitions();
    const std::vector<SVehicleDefinition> vehicles = std::move(definitions.vehicleDefs);
    // A moved-from vector has no guaranteed content, so it is emptied explicitly. The car must be
    // built between here and the line that puts the definitions back.
    definitions.vehicleDefs.clear();
    CRoadWarrior car(0, 0);
    definitions.vehicleDefs = vehicles;
    CWorldAI& ai = m_manager;
    // Names the car afresh on each call, so that the result shows what these events did and not
    // what an earlier round left behind.
    const auto tell = [&ai, &car] {
        car.SetName("Car");
        ai.SendHelpToVehicle(&car);
        ai.RemoveDeadVehicle(&car);
        ai.RemoveObjectiveVehicle(nullptr);
        return car.GetName();
    };
    EXPECT_EQ(tell(), "Car") << "before the level starts";
    Start();
    EXPECT_EQ(tell(), "DeadAI");
    m_manager.Clear();
    EXPECT_EQ(tell(), "Car") << "after the level is cleared";
}

// Builds a vehicle list from counts per class: 0 light, 1 medium, 2 heavy. The class is the one
// fact set here; the others keep their defaults.
std::vector<SVehicleFacts> RoadWarriors(int light, int medium, int heavy)
{
    std::vector<SVehicleFacts> vehicles;
    const std::pair<int, int> groups[] = {{light, 0}, {medium, 1}, {heavy, 2}};
    for (const auto& [count, vehicleClass] : groups) {
        for (int i = 0; i < count; ++i) {
            SVehicleFacts facts;
            facts.iClass = vehicleClass;
            vehicles.push_back(facts);
        }
    }
    return vehicles;
}

// Heavy is tried first, then medium, and light is the answer when neither fits. A class fits if it
// is allowed, has fewer than 4 vehicles and its cost does not exceed the points. With 3 medium, 4
// heavy and 9 points, heavy is full and the result is 1; with 3 points a heavy car is just
// affordable, with 2 a medium one. Five light cars are present throughout and do not affect the
// choice.
TEST_F(AIManager, SpawningPlayersAreOfferedHeavyThenMediumWithinTheLimitsAndThePoints)
{
    struct Case {
        bool mediumAllowed, heavyAllowed;
        int medium, heavy;
        int points;
        int expected;
    };
    // A medium car costs 2 points, a heavy one 3.
    const Case cases[] = {
        {true, true, 0, 0, 9, 2},  {true, true, 0, 3, 9, 2},  {true, true, 3, 4, 9, 1},  {true, true, 4, 4, 9, 0},
        {false, true, 0, 4, 9, 0}, {true, false, 0, 0, 9, 1}, {true, false, 4, 0, 9, 0}, {false, false, 0, 0, 9, 0},
        {true, true, 0, 0, 3, 2},  {true, true, 0, 0, 2, 1},  {true, true, 0, 0, 1, 0},  {true, true, 0, 0, -1, 0},
    };
    CWorldEntity& world = *GetWorld();
    // A copy of the whole definition, put back at the end. The checks between are EXPECTs, which
    // do not leave the function, so a failed case does not skip the restoring.
    const SLevelDefinition level = world.levelDef;
    world.levelDef.iReinforcementCostMV = 2;
    world.levelDef.iReinforcementCostHV = 3;
    for (const Case& c : cases) {
        world.availableVehicles = {true, c.mediumAllowed, c.heavyAllowed};
        world.levelDef.iReinforcePoints = c.points;
        EXPECT_EQ(m_manager.ChooseSpawnVehicleClass(RoadWarriors(5, c.medium, c.heavy)), c.expected)
            << c.medium << " medium, " << c.heavy << " heavy, " << c.points << " points";
    }
    world.availableVehicles = {};
    world.levelDef = level;
}

// The table stores squared distances on the ground and is refreshed one row per call. Row i covers
// the pairs (i, j) with j above i, so a pair stays unknown until the turn of its lower row. The
// counter moves on before it is used, hence the order 1, 2, 0 for three vehicles.
TEST_F(AIManager, VehicleDistancesRefreshOneRowPerStep)
{
    const auto at = [](bool alive, float x, float z, int slot) {
        SVehicleFacts facts;
        facts.bAlive = alive;
        // The height differs by 100 per slot, so if y were counted the expected 3 * 3 + 4 * 4 = 25
        // would come out far larger.
        facts.vPosition = Vec3(x, 100.0f * float(slot), z);
        facts.iSlot = slot;
        return facts;
    };
    m_manager.UpdateVehicleDistances({});
    m_manager.UpdateVehicleDistances({at(true, 0, 0, 0)});
    EXPECT_EQ(m_manager.GetVehicleDistance(0, 1), CAIManagerEntity::kNoDistance) << "one vehicle changes nothing";

    const std::vector<SVehicleFacts> three = {at(true, 0, 0, 0), at(true, 3, 4, 1), at(false, 10, 0, 2)};
    m_manager.UpdateVehicleDistances(three);  // row 1
    EXPECT_EQ(m_manager.GetVehicleDistance(0, 1), CAIManagerEntity::kNoDistance);
    EXPECT_EQ(m_manager.GetVehicleDistance(1, 2), CAIManagerEntity::kNoDistance) << "a dead vehicle";
    m_manager.UpdateVehicleDistances(three);  // row 2: nothing above the diagonal
    m_manager.UpdateVehicleDistances(three);  // row 0
    EXPECT_EQ(m_manager.GetVehicleDistance(0, 1), 25.0) << "x and z only";
    EXPECT_EQ(m_manager.GetVehicleDistance(0, 2), CAIManagerEntity::kNoDistance);
    // The range is compared with the stored square, so callers pass a squared radius: 25 reaches a
    // vehicle 5 units away, the limit included, and 24.9 does not.
    EXPECT_EQ(m_manager.GetVehiclesInRange(three[1], 25.0f), std::vector<int>{0});
    EXPECT_TRUE(m_manager.GetVehiclesInRange(three[1], 24.9f).empty());
    EXPECT_TRUE(m_manager.GetVehiclesInRange(three[2], 1e9f).empty()) << "a dead vehicle has no neighbours";
}

// Covers a change of the vehicle count in both directions, with positions chosen so that the
// squared distance of vehicles i and j is (i - j) squared.
TEST_F(AIManager, TheDistanceTableFollowsTheVehicleCount)
{
    // More than sixty vehicles in a row along x, one unit apart.
    std::vector<SVehicleFacts> many(75);
    for (std::size_t i = 0; i < many.size(); ++i) {
        many[i].bAlive = true;
        many[i].vPosition = Vec3(float(i), 0.0f, 0.0f);
        many[i].iSlot = static_cast<int>(i);
    }
    // Rows 1 to 74.
    for (std::size_t step = 1; step < many.size(); ++step) {
        m_manager.UpdateVehicleDistances(many);
    }
    EXPECT_EQ(m_manager.GetVehicleDistance(70, 74), 16.0);
    // A squared range of 4 takes in neighbours up to 2 units away. Those after vehicle 72 come
    // first, from its own row, then those before it, whose rows hold the pair.
    EXPECT_EQ(m_manager.GetVehiclesInRange(many[72], 4.0f), (std::vector<int>{73, 74, 70, 71}));

    // The row counter stood at 74; with four vehicles it wraps to row 0 instead of running on.
    many.resize(4);
    m_manager.UpdateVehicleDistances(many);
    EXPECT_EQ(m_manager.GetVehicleDistance(0, 3), 9.0);
    // This pair held 1 after the first pass. Reading it as unknown shows that the change of count
    // discarded the old distances.
    EXPECT_EQ(m_manager.GetVehicleDistance(1, 2), CAIManagerEntity::kNoDistance);
}

// Uses the manager from GetAIManager, not the fixture's, because that is the one the keys act on.
// Without authority a key press is dropped and not remembered: once authority is given, a single
// toggle is enough to turn a switch on.
TEST(AIDebugKeys, ToggleTheManagersSwitchesOnlyWithAuthority)
{
    // Static so that the captureless lambda can read it; the keys ask it at each press, so
    // changing it later takes effect.
    static bool s_authority;
    CAIDebugKeys keys([] { return s_authority; });
    CAIManagerEntity* manager = GetAIManager();
    ASSERT_NE(manager, nullptr);
    s_authority = false;
    keys.ToggleRoadWarriorLines();
    keys.ToggleKorvathLines();
    EXPECT_FALSE(manager->GetShowRWLines());
    EXPECT_FALSE(manager->GetShowKorvathLines());
    s_authority = true;
    keys.ToggleKorvathLines();
    EXPECT_FALSE(manager->GetShowRWLines());
    EXPECT_TRUE(manager->GetShowKorvathLines());
    keys.ToggleRoadWarriorLines();
    EXPECT_TRUE(manager->GetShowRWLines());
    delete manager;
    EXPECT_NE(GetAIManager(), manager) << "a deleted manager is made anew";
    // The check above made another manager through the getter; it is deleted so that it does not
    // outlast the test.
    delete GetAIManager();
}

}  // namespace
}  // namespace gd
