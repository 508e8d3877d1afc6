/*
 * Adds timed and proximity triggers, drives the manager by hand and reads back from Lua which ones
 * fired. Each fired trigger calls a Lua function with its position, and that function appends x to
 * a table, so the joined table shows both which fired and in what order. Time comes from a clock
 * the tests move themselves, and nearness from flags they set. Both are globals that keep their
 * values from one test to the next.
 */
#include "script/tests/script_test_folder.h"
#include "world/trigger_manager.h"
#include "world/wall_clock.h"

#include <gtest/gtest.h>
#include <luabind/luabind.hpp>

#include <string>
#include <vector>

namespace gd {

namespace {

// In the year 2100: past what 32-bit seconds can hold.
std::int64_t g_now = 4'102'444'800;

// Stands still until a test moves g_now, so no real waiting is needed and Update may run
// repeatedly within one second.
std::int64_t TestClock()
{
    return g_now;
}

// What the map scripts of these tests call; the game's own bindings come with the script API.
void RegisterTriggerCalls(lua_State* state)
{
    RegisterScriptLayerClasses(state);
    // The unary plus turns each lambda into a plain function pointer, from which luabind can read
    // the argument types. Two Lua names are used because AddTrigger is overloaded.
    luabind::module(
        state)[luabind::def(
                   "AddTimedTrigger",
                   +[](int delay, const std::string& name, const Vec3& position) {
                       GetTriggerManager().AddTrigger(delay, name, position);
                   }),
               luabind::def(
                   "AddProximityTrigger", +[](const Vec3& position, float radius, const std::string& name, int kind) {
                       GetTriggerManager().AddTrigger(position, radius, name, kind);
                   })];
}

class Triggers : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder.CopyGameScripts();
        // The registration has to be in place before Init, so that the new Lua state knows the two
        // calls above.
        GetScripting().SetRegistration(&RegisterTriggerCalls);
        ASSERT_TRUE(GetScripting().Init());
        SetWallClock(&TestClock);
        // Needs the running Lua state, so it follows Init. Each test starts with an empty table.
        RunLua("fired = {} function Fired(v) table.insert(fired, v.x) end");
    }
    void TearDown() override
    {
        // The manager is shared by all tests; a trigger left in it would fire in the next one.
        GetTriggerManager().Clear();
        SetWallClock(nullptr);
    }

    static std::string Fired() { return EvaluateLua("", "table.concat(fired, ' ')"); }

    ScriptTestFolder m_folder;
    CTriggerManager& m_triggers = GetTriggerManager();
};

TEST_F(Triggers, ATimedTriggerFiresWithItsPositionOnceItsClockSecondsHavePassed)
{
    // The later trigger is added first, so its place in the list must not decide when it fires.
    m_triggers.AddTrigger(5, "Fired", Vec3(5, 0, 0));
    m_triggers.AddTrigger(0, "Fired", Vec3(1, 2, 3));
    m_triggers.Update();
    EXPECT_EQ(Fired(), "1");
    g_now += 4;
    m_triggers.Update();
    // The second call at the same time shows that seconds are counted and not updates.
    m_triggers.Update();
    EXPECT_EQ(Fired(), "1") << "four seconds on";
    g_now += 1;
    m_triggers.Update();
    EXPECT_EQ(Fired(), "1 5");
    EXPECT_TRUE(m_triggers.timedTriggers.empty());
    m_triggers.Update();
    EXPECT_EQ(Fired(), "1 5") << "a fired trigger is gone";
}

TEST_F(Triggers, ATriggerWithDelayZeroAddedWhileFiringFiresInTheSameUpdate)
{
    // First records 1, then adds one trigger due at once and one due in 3 seconds. The list grows
    // while it is being worked through, so firing must cope with that.
    RunLua("function First(v) table.insert(fired, v.x) AddTimedTrigger(0, 'Fired', Vec3(v.x + 1, 0, 0)) "
           "AddTimedTrigger(3, 'Fired', Vec3(9, 0, 0)) end");
    m_triggers.AddTrigger(0, "First", Vec3(1, 0, 0));
    m_triggers.Update();
    EXPECT_EQ(Fired(), "1 2");
    ASSERT_EQ(m_triggers.timedTriggers.size(), 1u);
    // The clock has not moved, so the remaining trigger is due exactly 3 seconds from now.
    EXPECT_EQ(m_triggers.timedTriggers.front()->fireTime, g_now + 3);
}

// The vehicles near each trigger, as the physics would find them: a kind is near while its flag is up.
bool g_kindNear[5] = {};
std::vector<float> g_radiiAsked;

bool VehicleNear(const Vec3&, float radius, int kind)
{
    // Records each question, so a test can see the radius passed on and how many times it was
    // asked.
    g_radiiAsked.push_back(radius);
    // The range is checked before the array is read, so a kind outside 0 to 4 simply counts as not
    // near.
    return kind >= 0 && kind < 5 && g_kindNear[kind];
}

TEST_F(Triggers, AProximityTriggerFiresAtEveryCheckWhileItsKindIsNearAndNotOnceSwitchedOff)
{
    m_triggers.AddTrigger(Vec3(7, 0, 0), 30.0f, "Fired", kTriggerDrones);
    g_kindNear[kTriggerRoadWarriors] = true;
    g_radiiAsked.clear();
    m_triggers.CheckProximityTriggers(&VehicleNear);
    EXPECT_EQ(Fired(), "") << "only road warriors are near";
    EXPECT_EQ(g_radiiAsked, std::vector<float>{30.0f});

    g_kindNear[kTriggerDrones] = true;
    // Two checks give two firings: a proximity trigger is not used up as a timed one is.
    m_triggers.CheckProximityTriggers(&VehicleNear);
    m_triggers.CheckProximityTriggers(&VehicleNear);
    EXPECT_EQ(Fired(), "7 7");
    // Switching off stops the firing but keeps the trigger in the list, as the size check below
    // shows.
    m_triggers.proximityTriggers.front()->active = false;
    m_triggers.CheckProximityTriggers(&VehicleNear);
    EXPECT_EQ(Fired(), "7 7");
    EXPECT_EQ(m_triggers.proximityTriggers.size(), 1u) << "proximity triggers stay until the level is cleared";
    // The flags are globals, so they are lowered again for the tests that follow.
    g_kindNear[kTriggerRoadWarriors] = false;
    g_kindNear[kTriggerDrones] = false;
}

TEST_F(Triggers, AProximityTriggerAddedWhileCheckingWaitsForTheNextCheck)
{
    // The added trigger has kind 0, which the road warriors flag raised below also brings near.
    // Only the rule about waiting keeps it from firing in the first check.
    RunLua("function Near(v) table.insert(fired, v.x) AddProximityTrigger(Vec3(v.x + 1, 0, 0), 5, 'Fired', 0) end");
    m_triggers.AddTrigger(Vec3(1, 0, 0), 5.0f, "Near", kTriggerRoadWarriors);
    g_kindNear[kTriggerRoadWarriors] = true;
    m_triggers.CheckProximityTriggers(&VehicleNear);
    EXPECT_EQ(Fired(), "1");
    // With the first trigger off, the second check can add only the 2 of the new one; otherwise
    // Near would run again and add yet another.
    m_triggers.proximityTriggers.front()->active = false;
    m_triggers.CheckProximityTriggers(&VehicleNear);
    EXPECT_EQ(Fired(), "1 2");
    g_kindNear[kTriggerRoadWarriors] = false;
}

TEST_F(Triggers, ClearEmptiesBothListsAndLaterTriggersStay)
{
    m_triggers.AddTrigger(0, "Fired", Vec3(1, 0, 0));
    m_triggers.AddTrigger(Vec3(), 1.0f, "Fired", kTriggerAllVehicles);
    m_triggers.Clear();
    EXPECT_TRUE(m_triggers.timedTriggers.empty());
    EXPECT_TRUE(m_triggers.proximityTriggers.empty());
    // The cleared trigger had a delay of 0 and would fire here if it were still held.
    m_triggers.Update();
    EXPECT_EQ(Fired(), "");
    // A delay of 60 keeps this trigger waiting, so it can be counted after the update.
    m_triggers.AddTrigger(60, "Fired", Vec3(2, 0, 0));
    m_triggers.Update();
    EXPECT_EQ(m_triggers.timedTriggers.size(), 1u);
}

}  // namespace

}  // namespace gd
