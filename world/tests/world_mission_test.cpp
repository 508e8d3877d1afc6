/*
 * Checks the mission side of the world: counters that go through Lua functions, tankers, drone
 * triggers, and the start and end of a level. The fixture installs a recording AI and a recording
 * game, which append a short text for each call they receive. A test drives the world and then
 * compares the collected list, which pins down the arguments and the order of the calls as well as
 * their number. Several tests switch the network's authority flag to see which calls still reach
 * the AI.
 */
#include "platform/win32/tests/fatal_error_test_sink.h"
#include "presentation/ui/ui_entity.h"
#include "world/mission_counters.h"
#include "world/objective_vehicle.h"
#include "world/road_warrior.h"
#include "world/tests/structure_fixture.h"
#include "world/world_ai.h"
#include "world/world_game.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace gd {

namespace {

using win32::testing::FatalErrorRaised;
using win32::testing::ScopedThrowingSink;

// The overrides only note the call and change no vehicle, so a tanker the world sends stays out of
// play until the test itself sets its alive flag.
class CRecordingAI : public CWorldAI {
public:
    void AddRoadWarriorBot(CRoadWarrior* vehicle) override { calls.push_back("bot " + std::to_string(vehicle->slot)); }
    void PrepareVehicles() override { calls.push_back("prepare"); }
    void AddKorvathEnemies(const std::vector<CRoadWarrior*>& list) override
    {
        calls.push_back("enemies " + std::to_string(list.size()));
    }
    void AddKorvathDrones(const std::vector<CDrone*>& list) override
    {
        calls.push_back("drones " + std::to_string(list.size()));
    }
    void AddObjectiveVehicle(CObjectiveVehicle* vehicle, const Vec3& near) override
    {
        // The cast drops the fraction of x, so the expected texts hold whole numbers.
        calls.push_back("tanker " + std::to_string(vehicle->slot) + " near " + std::to_string(int(near.x)));
    }
    void KorvathTeamFoundSpawnPoint(const CSpawnPoint* building) override
    {
        calls.push_back("found " + building->GetName());
    }
    std::vector<std::string> calls;
};

// EndGame starts no countdown here, so a second call is recorded just like the first.
class CRecordingGame : public CWorldGame {
public:
    void EndGame(bool immediate, float countdown) override
    {
        calls.push_back("end " + std::to_string(immediate) + " " + std::to_string(int(countdown)));
    }
    // Only action 6 has a key name; any other gives an empty string, which lets a test tell a
    // bound action from an unbound one.
    std::string GetActionKeyName(EKeyAction action) const override { return action == 6 ? "E" : ""; }
    std::vector<std::string> calls;
};

// Makes the two recorders the world's AI and game for the length of one test. The setters are
// given the addresses of fixture members, so TearDown has to reset both before the fixture object
// is destroyed.
class Mission : public StructureTest {
protected:
    void SetUp() override
    {
        StructureTest::SetUp();
        // Tankers and drones on the light car's model.
        for (const int vehicleClass : {kVehicleClassObjective, kVehicleClassDrone}) {
            // The loop order decides the index: the objective class is saved at 0 and the drone
            // class at 1. TearDown restores by these indices, so the two places must change
            // together.
            m_savedClasses.push_back(GetWorldDefinitions().vehicleDefs[vehicleClass]);
            GetWorldDefinitions().vehicleDefs[vehicleClass] = LightCar();
        }
        SetWorldAI(&m_ai);
        SetWorldGame(&m_game);
    }
    void TearDown() override
    {
        SetWorldAI(nullptr);
        SetWorldGame(nullptr);
        StructureTest::TearDown();
        // The definitions are reached through a global accessor, so a class left on the light car
        // would carry over into later tests of the same run.
        GetWorldDefinitions().vehicleDefs[kVehicleClassObjective] = m_savedClasses[0];
        GetWorldDefinitions().vehicleDefs[kVehicleClassDrone] = m_savedClasses[1];
    }

    CRecordingAI m_ai;
    CRecordingGame m_game;
    std::vector<SVehicleDefinition> m_savedClasses;
};

TEST_F(Mission, EachCounterCallsItsScriptFunctionWithItsValue)
{
    // The getters return fixed values, and each setter adds its own word to one shared list, so a
    // setter that called the wrong function would show up in the joined text.
    RunLua(R"(
        counters = {}
        function GetTankersRescued() return 3 end
        function GetTankersLost() return 4 end
        function GetFuelDepotsDestroyed() return 1 end
        function SetReinforcePoints(v) table.insert(counters, "points " .. v) end
        function SetTankersRescued(v) table.insert(counters, "rescued " .. v) end
        function SetTankersLost(v) table.insert(counters, "lost " .. v) end
        function SetFuelDepotsDestroyed(v) table.insert(counters, "destroyed " .. v) end
    )");
    EXPECT_EQ(GetTankersRescued(), 3);
    EXPECT_EQ(GetTankersLost(), 4);
    EXPECT_EQ(GetFuelDepotsDestroyed(), 1);
    SetReinforcePoints(250);
    SetTankersRescued(2);
    SetTankersLost(5);
    SetFuelDepotsDestroyed(1);
    // NaN, infinity and a number beyond the 32-bit integer range must not reach Lua: the joined
    // list below holds just the four calls made before this loop.
    for (const double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1e12}) {
        SetReinforcePoints(bad);
        SetTankersRescued(bad);
        SetTankersLost(bad);
        SetFuelDepotsDestroyed(bad);
    }
    EXPECT_EQ(EvaluateLua("", "table.concat(counters, ', ')"), "points 250, rescued 2, lost 5, destroyed 1");
}

TEST_F(Mission, AMissingCounterFunctionTakesTheFatalPath)
{
    RunLua("GetTankersLost = nil");
    // While the sink is in scope a fatal error arrives as an exception, so the exit code can be
    // checked. Getting past the call means that no error was raised.
    ScopedThrowingSink sink;
    try {
        GetTankersLost();
        ADD_FAILURE() << "no fatal error";
    } catch (const FatalErrorRaised& error) {
        EXPECT_EQ(error.exitCode, 1);
    }
}

TEST_F(Mission, ObjectiveTriggersReachTenBeyondTheRadiusAndExcludeTheBorder)
{
    EXPECT_EQ(world->CheckObjectiveTriggers(Vec3(), 0.0f), nullptr);
    EXPECT_EQ(world->GetObjVehicleAliveCount(), 0);
    world->CreateObjectiveVehicles(2);
    CObjectiveVehicle& far = *world->objectiveVehicles[0];
    CObjectiveVehicle& near = *world->objectiveVehicles[1];
    far.position = Vec3(10.0f, 0.0f, 0.0f);
    near.position = Vec3(0.0f, 9.9f, 0.0f);
    // With radius 0 the reach is 10: far, at exactly 10.0, is on the border and left out, while
    // near, at 9.9, is inside. With radius 0.2 the reach is 10.2 and takes in both, so list order
    // decides and far is returned, although near is closer.
    EXPECT_EQ(world->CheckObjectiveTriggers(Vec3(), 0.0f), &near);
    EXPECT_EQ(world->CheckObjectiveTriggers(Vec3(), 0.2f), &far) << "the first in the list within reach";
    near.alive = true;
    EXPECT_EQ(world->GetObjVehicleAliveCount(), 1);
}

TEST_F(Mission, OnlyTheAuthoritySendsTheFirstTankerNotInPlay)
{
    CSpawnPoint& depot = Building(kSpawnFuelDepot, false, kSite, "depot");
    world->CreateObjectiveVehicles(2);
    // With tanker 0 in play the search has to pass over it, so the AI is given slot 1.
    world->objectiveVehicles[0]->alive = true;
    m_network.authority = false;
    EXPECT_FALSE(world->SpawnObjectiveVehicle(&depot));
    EXPECT_TRUE(m_ai.calls.empty());

    m_network.authority = true;
    EXPECT_TRUE(world->SpawnObjectiveVehicle(&depot));
    EXPECT_EQ(m_ai.calls, (std::vector<std::string>{"tanker 1 near 100"}));
    // Set by hand, because the recording AI does not bring the tanker into play.
    world->objectiveVehicles[1]->alive = true;
    EXPECT_FALSE(world->SpawnObjectiveVehicle(&depot)) << "every tanker is in play";
}

TEST_F(Mission, OperationsGivenNoBuildingChangeNothing)
{
    // One tanker is available, so the refusal to spawn comes from the null building and not from
    // an empty list.
    world->CreateObjectiveVehicles(1);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(world->SpawnObjectiveVehicle(nullptr));
    EXPECT_FALSE(world->DeactivateDroneTrigger(nullptr));
    EXPECT_FALSE(world->CheckSpawnsForVehicles(nullptr));
    ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(m_ai.calls.empty());
}

// Without cars the call fails with a warning and leaves the level stopped. With three cars, slot 0
// becomes the local vehicle and only slots 1 and 2 are added as bots, yet the enemies list still
// counts all three.
TEST_F(Mission, AddingVehiclesToTheAIStartsTheLevelWithTheFirstCarAsThePlayers)
{
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(world->AddVehiclesToAI());
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("Warning"), std::string::npos);
    EXPECT_FALSE(world->running);
    EXPECT_TRUE(m_ai.calls.empty());

    world->CreateRoadWarriors(3);
    world->CreateDrones(2);
    EXPECT_TRUE(world->AddVehiclesToAI());
    EXPECT_EQ(world->localVehicle, world->roadWarriors[0]);
    EXPECT_TRUE(world->running);
    EXPECT_EQ(m_ai.calls, (std::vector<std::string>{"bot 1", "bot 2", "prepare", "enemies 3", "drones 2"}));
}

TEST_F(Mission, DronesStopReportingABuildingAndTheKorvathTeamLearnsOfItOnTheAuthority)
{
    CSpawnPoint& plain = Building(kSpawnPlain, true, kSite, "plain");
    CSpawnPoint& factory = Building(kSpawnHeavyVehicles, false, kSite + Vec3(200, 0, 0), "factory");
    EXPECT_FALSE(world->DeactivateDroneTrigger(&plain));
    EXPECT_TRUE(m_ai.calls.empty());

    m_network.authority = false;
    EXPECT_TRUE(world->DeactivateDroneTrigger(&factory));
    EXPECT_FALSE(factory.droneTrigger->active);
    EXPECT_TRUE(m_ai.calls.empty());
    m_network.authority = true;
    // The trigger is already inactive from the call without authority, but the second call still
    // returns true and now tells the AI, so the report does not depend on the trigger's earlier
    // state.
    EXPECT_TRUE(world->DeactivateDroneTrigger(&factory));
    EXPECT_EQ(m_ai.calls, (std::vector<std::string>{"found factory"}));
}

TEST_F(Mission, OnlyTheMediumAndHeavyClassesAreSetByScripts)
{
    world->availableVehicles = {true, false, false};
    // Class 0 is a valid index but fixed, so it is offered false to show that its true survives; 3
    // and -1 lie outside the array of three.
    for (const int vehicleClass : {0, 3, -1}) {
        world->SetAvailableVehicles(vehicleClass, vehicleClass == 0 ? false : true);
    }
    EXPECT_EQ(world->availableVehicles, (std::array<bool, 3>{true, false, false}));
    world->SetAvailableVehicles(1, true);
    world->SetAvailableVehicles(2, true);
    EXPECT_TRUE(world->GetAvailableVehicles(1));
    EXPECT_TRUE(world->GetAvailableVehicles(2));
}

// Lines sent without a local car, or while it is dead, are dropped and not kept for later: neither
// early text appears once the car is alive. Event messages and chat go to separate lists of the
// HUD.
TEST_F(Mission, MessageLinesNeedALiveLocalCar)
{
    world->QueueEventMessage("before any car");
    world->CreateRoadWarriors(1);
    world->AssignLocalVehicle(0);
    world->ShowChatText("while dead");
    world->localVehicle->alive = true;
    world->QueueEventMessage("Building captured");
    world->ShowChatText("Anna joined");
    EXPECT_EQ(world->hud.GetMessages(), std::vector<std::string>{"Building captured"});
    EXPECT_EQ(world->hud.GetDebugLines(), std::vector<std::string>{"Anna joined"});
    world->hud.ClearMessages();
}

TEST_F(Mission, EndingTheLevelShowsTheEndScreenAndEndsTheGameTenSecondsLater)
{
    world->EndLevel(true, "Both depots held");
    // A second ending replaces the text of the first and calls EndGame again, so the list holds
    // two equal entries, each with immediate false and a countdown of 10.
    world->EndLevel(false, "Too late");
    EXPECT_TRUE(GetUIEntity().bMenusOpen);
    EXPECT_EQ(GetUIEntity().iMenuState, kMenuEndScreen);
    EXPECT_EQ(GetUIEntity().strEndText, "Too late");
    // The UI entity is global, so the menu flag is put back by hand.
    GetUIEntity().bMenusOpen = false;
    EXPECT_EQ(m_game.calls, (std::vector<std::string>{"end 0 10", "end 0 10"}))
        << "the game itself keeps a running countdown";
    EXPECT_EQ(world->GetActionDescription(EKeyAction(6)), "E");
    EXPECT_EQ(world->GetActionDescription(EKeyAction(1)), "");
}

}  // namespace

}  // namespace gd
