/*
 * Checks how AddTrigger calls from Lua pick an overload and what they store. The fixture fixes the
 * wall clock and hands the program's trigger manager to the scripts. Calls are made from Lua, and
 * the manager's two lists are then read directly.
 */
#include "script/api/tests/game_api_host.h"
#include "script/script_call.h"
#include "world/trigger_manager.h"
#include "world/wall_clock.h"

#include <gtest/gtest.h>

namespace gd {
namespace {

// The program's trigger manager handed to the game's scripts, emptied after each test.
class TriggerScriptApi : public GameApiHost {
protected:
    void SetUp() override
    {
        GameApiHost::SetUp();
        // A fixed time of 1000 makes the fire time predictable.
        SetWallClock([]() -> std::int64_t { return 1000; });
        CallScriptFunction("SetTrigger", &GetTriggerManager());
    }
    void TearDown() override
    {
        // The manager is shared by the program, so its triggers would otherwise carry over to the
        // next test.
        GetTriggerManager().Clear();
        SetWallClock(nullptr);
        GameApiHost::TearDown();
    }
};

TEST_F(TriggerScriptApi, TheOverloadIsChosenByCountAndKindsOfArguments)
{
    // A leading number selects the timed form and a leading Vec3 the proximity form. Nil is not
    // taken for a Vec3, nor the number 7 for a function name.
    const LuaCase cases[] = {
        {"gTriggers:AddTrigger(2.9, 'OnTimer', Vec3(1, 2, 3))", "nil", "nil"},
        {"gTriggers:AddTrigger(Vec3(4, 5, 6), 30.5, 'OnNear', 4)", "nil", "nil"},
        {"gTriggers:AddTrigger(2, 'OnTimer', 1, 2, 3)", "nil", "error: No matching overload found"},
        {"gTriggers:AddTrigger(2, 'OnTimer', nil)", "nil", "error: No matching overload found"},
        {"gTriggers:AddTrigger(2, 7, Vec3(1, 2, 3))", "nil", "error: No matching overload found"},
        {"gTriggers:AddTrigger(nil, 30, 'OnNear', 4)", "nil", "error: No matching overload found"},
        {"gTriggers:AddTrigger(Vec3(4, 5, 6), 30, 'OnNear')", "nil", "error: No matching overload found"},
    };
    ExpectLuaCases(cases);
    const CTriggerManager& triggers = GetTriggerManager();
    // One trigger in each list also shows that the five refused calls added nothing.
    ASSERT_EQ(triggers.timedTriggers.size(), 1u);
    ASSERT_EQ(triggers.proximityTriggers.size(), 1u);
    const CTimedTrigger& timed = *triggers.timedTriggers.front();
    EXPECT_EQ(timed.functionName, "OnTimer");
    EXPECT_EQ(timed.position.y, 2.0f);
    // 2.9 is cut to 2 and added to the clock's 1000.
    EXPECT_EQ(timed.fireTime, 1002) << "the delay is truncated to whole seconds";
    const CTimedTrigger& near = *triggers.proximityTriggers.front();
    EXPECT_EQ(near.functionName, "OnNear");
    // The radius keeps its fraction, unlike the delay.
    EXPECT_EQ(near.radius, 30.5f);
    EXPECT_EQ(near.kind, kTriggerAllVehicles);
}

}  // namespace
}  // namespace gd
