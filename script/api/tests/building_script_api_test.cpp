/*
 * Runs Lua snippets against the game's script API for buildings, obstacles, tankers, timed
 * triggers and the Korvath AI, then checks the C++ objects behind them. SetUp starts the scripts
 * and hands them the world, the trigger manager and the AI manager, which the snippets reach as
 * gWorld, gTriggers and gAI. Script globals such as `a`, `b` and `t` outlive the statement that
 * set them, so later snippets depend on earlier ones. The last two tests keep such a global past
 * the clearing of its level and expect a script error, not a use of the dead object.
 */
#include "ai/ai_manager_entity.h"
#include "ai/korvath/ai_high_kor_entity.h"
#include "script/api/script_api.h"
#include "script/script_call.h"
#include "world/objective_vehicle.h"
#include "world/obstacle.h"
#include "world/tests/structure_fixture.h"
#include "world/timed_trigger.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace gd {
namespace {

// The structure fixture's level with the game's scripts and API in place of its own calls: the world,
// the trigger manager and an AI manager with a running Korvath planner handed to the scripts, the
// tankers of the light car, and the building events recorded as "event:name" in `events`.
class BuildingScriptApi : public StructureTest {
protected:
    void SetUp() override
    {
        StructureTest::SetUp();
        const std::filesystem::path models = std::filesystem::current_path();
        // The working directory belongs to the whole process. It points at the script folder just
        // for Init and is put back before the assertion, because a failing ASSERT_TRUE leaves
        // SetUp at once and would strand later tests in the wrong folder.
        std::filesystem::current_path(m_scripts.Root());
        GetScripting().SetRegistration(&RegisterScriptClasses);
        const bool initialised = GetScripting().Init();
        std::filesystem::current_path(models);
        ASSERT_TRUE(initialised);
        // The vehicle definitions are global and outlive the test, so the old record is copied
        // here for TearDown to put back.
        m_savedTanker = GetWorldDefinitions().vehicleDefs[kVehicleClassObjective];
        GetWorldDefinitions().vehicleDefs[kVehicleClassObjective] = LightCar();
        CallScriptFunction("SetWorld", world);
        CallScriptFunction("SetTrigger", &GetTriggerManager());
        CallScriptFunction("SetAI", &m_ai);
        // Fired is the callback that AddTrigger is given by name; it gets the building as its
        // argument and notes that building's name.
        RunLua(R"(
            gAI:InitLevelAI()
            events = {}
            function Fired(b) table.insert(events, "fired:" .. b:GetName()) end
        )");
    }
    void TearDown() override
    {
        GetWorldDefinitions().vehicleDefs[kVehicleClassObjective] = m_savedTanker;
        StructureTest::TearDown();
    }

    // The spawn point kept as `b` by the script, made through the world's script method.
    CSpawnPoint& ScriptBuilding(int type, const char* name)
    {
        // The name is pasted between single quotes, so it must not contain one itself. The
        // building starts unactivated and turned 90 degrees about y.
        RunLua("b = gWorld:CreateSpawn(" + std::to_string(type) + ", false, Vec3(100, 2, 100), Vec3(0, 90, 0), '" +
               name + "')");
        // The helper serves one building per test: the new one must be alone in the world, which
        // is also why back() is the right one.
        EXPECT_EQ(world->spawnPoints.size(), 1u);
        return *world->spawnPoints.back();
    }

    SVehicleDefinition m_savedTanker;
    CAIManagerEntity m_ai;
};

TEST_F(BuildingScriptApi, ScriptsBuildTheLevelsBuildingsAndObstaclesAndReadTheirSpawnPoints)
{
    // The rows run in order and share `a`, `c` and `spawns`. Numbers are truncated, so type 3.7
    // becomes 3, while type 4 gives nil instead of a building and a missing name matches no
    // overload.
    const LuaCase cases[] = {
        {"a = gWorld:CreateSpawn(1, true, Vec3(100, 2, 100), Vec3(0, 90, 0), 'Works')", "a:GetName()", "Works"},
        {"", "a:GetTypeAsInt()", "1"},
        {"", "a:GetIsActivated()", "true"},
        {"c = gWorld:CreateSpawn(3.7, false, Vec3(300, 2, 300), Vec3(0, 0, 0), 'Depot')", "c:GetTypeAsInt()", "3"},
        {"a:SetName('Forge') a:SetScreenName('The forge')", "a:GetName()", "Forge"},
        {"a:SetIsActivated(false, true, false)", "a:GetIsActivated()", "false"},
        {"", "gWorld:CreateSpawn(4, true, Vec3(0, 0, 0), Vec3(0, 0, 0), 'Nowhere')", "nil"},
        {"gWorld:CreateSpawn(1, true, Vec3(0, 0, 0), Vec3(0, 0, 0))", "nil", "error: No matching overload found"},
        {"spawns = gWorld:GetSpawns()", "#spawns .. spawns[1]:GetName() .. spawns[2]:GetName()", "2ForgeDepot"},
        {"", "gWorld:CreateObstacle(0, Vec3(200, 2, 200), Vec3(0, 45, 0))", "true"},
        {"", "gWorld:CreateObstacle(-1, Vec3(200, 2, 200), Vec3(0, 0, 0))", "true"},
        {"gWorld:CreateObstacle(0, 200, 2, 200)", "nil", "error: No matching overload found"},
    };
    ExpectLuaCases(cases);
    // Four calls asked for a building, but the type 4 and nameless ones left nothing behind.
    ASSERT_EQ(world->spawnPoints.size(), 2u);
    EXPECT_EQ(world->spawnPoints[0]->GetName(), "Forge");
    EXPECT_EQ(world->spawnPoints[0]->screenName, "The forge");
    EXPECT_FALSE(world->spawnPoints[0]->GetIsActivated());
    EXPECT_EQ(world->spawnPoints[1]->spawnType, kSpawnFuelDepot);
    // Two obstacle calls answered true, yet one obstacle exists, so a true result does not prove
    // that an obstacle was made.
    EXPECT_EQ(world->obstacles.size(), 1u);
    EXPECT_EQ(Events(), "") << "an initial release raises no event";
}

TEST_F(BuildingScriptApi, TheBuildingOperationsReachTheBuildingTheScriptNames)
{
    CSpawnPoint& building = ScriptBuilding(1, "Works");
    // Set by hand so that the script call has something to clear; otherwise the check below would
    // pass without the call doing anything.
    building.vehiclePresent = true;
    RunLua("gWorld:CheckSpawnsForVehicles(b)");
    EXPECT_FALSE(building.vehiclePresent) << "no car stands inside its radius";

    ASSERT_NE(building.droneTrigger, nullptr);
    RunLua("gWorld:DeactivateDroneTrigger(b)");
    EXPECT_FALSE(building.droneTrigger->active);

    RunLua("gAI:KorvathTeamFoundSpawnPoint(b)");
    ASSERT_NE(m_ai.GetHighKor(), nullptr);
    const std::vector<SKorGroup*>& groups = m_ai.GetHighKor()->GetGroups();
    ASSERT_EQ(groups.size(), 2u) << "home and the found building";
    // The group is recognised by the address of its entity, not by name. A group may have no
    // resource, so that pointer is tested first.
    EXPECT_TRUE(std::any_of(groups.begin(), groups.end(), [&building](const SKorGroup* group) {
        return group->m_pResource && group->m_pResource->m_pEntity == &building;
    }));

    // Counted beforehand so that the check measures what AddTrigger adds, whatever was already
    // waiting.
    const std::size_t timed = GetTriggerManager().timedTriggers.size();
    RunLua("gTriggers:AddTrigger(b, 0, 'Fired')");
    ASSERT_EQ(GetTriggerManager().timedTriggers.size(), timed + 1);
    // A time of 0 is due at the next Update, which calls Fired with the building and so records
    // "fired:Works".
    GetTriggerManager().Update();
    EXPECT_EQ(Events(), "fired:Works");
}

TEST_F(BuildingScriptApi, NilForABuildingIsAScriptErrorThatChangesNothing)
{
    CSpawnPoint& building = ScriptBuilding(1, "Works");
    // Sets up state that each refused call could disturb: a raised vehicle flag, an active drone
    // trigger, a known number of timed triggers and a tanker out of play. The checks after the
    // cases read all four again.
    building.vehiclePresent = true;
    RunLua("gWorld:CreateObjectiveVehicles(1)");
    const std::size_t timed = GetTriggerManager().timedTriggers.size();
    // The Korvath call is the exception: it takes nil quietly, where the others raise an error.
    const LuaCase cases[] = {
        {"gWorld:SpawnObjectiveVehicle(nil)", "nil", "error: std::runtime_error: 'expected a spawn point, got nil'"},
        {"gWorld:DeactivateDroneTrigger(nil)", "nil", "error: std::runtime_error: 'expected a spawn point, got nil'"},
        {"gWorld:CheckSpawnsForVehicles(nil)", "nil", "error: std::runtime_error: 'expected a spawn point, got nil'"},
        {"gTriggers:AddTrigger(nil, 0, 'Fired')", "nil",
         "error: std::runtime_error: 'expected a spawn point, got nil'"},
        {"gAI:KorvathTeamFoundSpawnPoint(nil)", "nil", "nil"},
    };
    ExpectLuaCases(cases);
    EXPECT_TRUE(building.vehiclePresent);
    EXPECT_TRUE(building.droneTrigger->active);
    EXPECT_EQ(GetTriggerManager().timedTriggers.size(), timed);
    EXPECT_FALSE(world->objectiveVehicles[0]->inPlay);
}

TEST_F(BuildingScriptApi, ABuildingKeptPastItsLevelIsRefusedByEveryOperation)
{
    ScriptBuilding(1, "Works");
    // The script's `b` now refers to a building that is gone. Emptying the triggers lets the later
    // check show that AddTrigger added none, and the tanker is made after the clearing so that
    // only `b` can be the reason for a refusal.
    world->Clear();
    GetTriggerManager().Clear();
    RunLua("gWorld:CreateObjectiveVehicles(1)");
    const char* statements[] = {
        "b:SetName('Ghost')",
        "b:GetName()",
        "b:GetIsActivated()",
        "b:SetIsActivated(true, false, false)",
        "b:GetTypeAsInt()",
        "b:SetScreenName('Ghost')",
        "gWorld:SpawnObjectiveVehicle(b)",
        "gWorld:DeactivateDroneTrigger(b)",
        "gWorld:CheckSpawnsForVehicles(b)",
        "gTriggers:AddTrigger(b, 0, 'Fired')",
        "gAI:KorvathTeamFoundSpawnPoint(b)",
    };
    // The Korvath call is refused here too, although it accepts nil: a stale reference is not
    // treated as no building.
    for (const char* statement : statements) {
        EXPECT_EQ(EvaluateLua(statement), "error: std::runtime_error: 'this spawn point is no longer in the level'")
            << statement;
    }
    EXPECT_TRUE(GetTriggerManager().timedTriggers.empty());
    EXPECT_FALSE(world->objectiveVehicles[0]->inPlay);
}

TEST_F(BuildingScriptApi, ATankerFoundByScriptsEscapesThroughItsReferenceUntilItsLevelIsCleared)
{
    RunLua("gWorld:CreateObjectiveVehicles(2)");
    CObjectiveVehicle& tanker = *world->objectiveVehicles[1];
    tanker.Spawn(-1, Vec3(320, kGround, 320), ox::Quaternion{0.0f, 0.00001f, 0.0f, 1.0f});
    // Moves the other tanker to the origin, more than 400 units from the search point, so that it
    // cannot be the one found.
    world->objectiveVehicles[0]->position = Vec3(0, kGround, 0);
    // Looked for 20 units along z from the tanker: out of reach of radius 9.9, just in reach of 10.1.
    const std::string beside = "Vec3(" + std::to_string(tanker.position.x) + ", " + std::to_string(tanker.position.y) +
                               ", " + std::to_string(tanker.position.z + 20) + ")";
    EXPECT_EQ(EvaluateLua("", "gWorld:CheckObjectiveTriggers(" + beside + ", 9.9)"), "nil");
    RunLua("t = gWorld:CheckObjectiveTriggers(" + beside + ", 10.1)");
    // The alive count is 0 after one escape although two tankers were made, because the first was
    // never spawned.
    const LuaCase cases[] = {
        {"", "t:IsEscaped()", "false"},
        {"t:OnEscape()", "t:IsEscaped()", "true"},
        {"", "gWorld:GetObjVehicleAliveCount()", "0"},
        {"t:IsEscaped(1)", "nil", "error: No matching overload found"},
    };
    ExpectLuaCases(cases);
    EXPECT_TRUE(tanker.IsEscaped());
    EXPECT_FALSE(tanker.inPlay) << "the authority takes an escaped tanker out of play";

    // From here on only the script's `t` may be used; the C++ reference `tanker` belongs to the
    // cleared level.
    world->Clear();
    EXPECT_EQ(EvaluateLua("t:IsEscaped()"),
              "error: std::runtime_error: 'this objective vehicle is no longer in the level'");
    EXPECT_EQ(EvaluateLua("t:OnEscape()"),
              "error: std::runtime_error: 'this objective vehicle is no longer in the level'");
}

}  // namespace
}  // namespace gd
