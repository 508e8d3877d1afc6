/*
 * Checks the AI side of the script API by running Lua against real C++ objects and then reading
 * those objects back. CallScriptFunction hands an object to a script function, after which Lua
 * code reaches it as the global gAI; EvaluateLua returns a result or an error as text. The first
 * tests use a local record or manager, while GameAIScriptApi uses the game's own manager, against
 * which planner references are checked.
 */
#include "ai/ai_manager_entity.h"
#include "ai/korvath/ai_high_kor_entity.h"
#include "ai/roadwarrior/ai_high_rw_entity.h"
#include "script/api/tests/game_api_host.h"
#include "script/script_call.h"

#include <gtest/gtest.h>

#include <string>

namespace gd {
namespace {

using AIScriptApi = GameApiHost;

TEST_F(AIScriptApi, TheGameScriptsFillTheTuningRecordAndKeepTheRoadWarriorLinesOff)
{
    SKorScriptedData data;
    // The script receives a pointer to data and writes its fields in place, so the values are read
    // straight from the C++ record afterwards.
    CallScriptFunction("SetKorAIData", &data);
    EXPECT_EQ(data.m_fPaintTargetTime, 3.0f);
    EXPECT_EQ(data.m_fWeaponShootVariation, 2.0f);
    EXPECT_EQ(data.m_iObjectiveBuildingMaxThreat, 3);
    EXPECT_EQ(data.m_iRWVehicleMaxThreat, 1);
    EXPECT_FALSE(CallScriptFunction<bool>("GetRWShowLines"));
}

TEST_F(AIScriptApi, EveryMemberOfTheTuningRecordIsAReadWriteProperty)
{
    SKorScriptedData data;
    CallScriptFunction("SetAI", &data);  // any global will do to hand the record over
    const char* floats[] = {"m_fPaintTargetTime",
                            "m_fObjPriorityObjectiveBuilding",
                            "m_fObjPriorityTargetedBuilding",
                            "m_fObjPriorityObjectiveVehicle",
                            "m_fObjPriorityTargetedVehicle",
                            "m_fDroneSpawnTime",
                            "m_fDroneSpawnCycleTime",
                            "m_fDroneTargetingRadius",
                            "m_fDroneWaypointRadius",
                            "m_fWeaponShootTime",
                            "m_fWeaponShootVariation"};
    const char* ints[] = {"m_iObjectiveBuildingMaxThreat", "m_iTargetedBuildingMaxThreat",
                          "m_iObjectiveVehicleMaxThreat", "m_iRWVehicleMaxThreat"};
    // The eleven names get 1.5, 2.5 and so on up to 11.5. A half is exact in binary, so the text
    // read back equals the text written, and the C++ checks on the first and last name expect 1.5
    // and 11.5.
    int whole = 1;
    for (const char* name : floats) {
        const std::string value = std::to_string(whole++) + ".5";
        RunLua(std::string("gAI.") + name + " = " + value);
        EXPECT_EQ(EvaluateLua("", std::string("gAI.") + name), value) << name;
    }
    // Writes -2.9, -1.9, 0.9 and 1.9 and expects -2, -1, 0 and 1: the fraction is cut off toward
    // zero. Rounding down would give -3 for the first.
    int number = -2;
    for (const char* name : ints) {
        RunLua(std::string("gAI.") + name + " = " + std::to_string(number) + ".9");
        EXPECT_EQ(EvaluateLua("", std::string("gAI.") + name), std::to_string(number)) << name;
        ++number;
    }
    EXPECT_EQ(data.m_fPaintTargetTime, 1.5f);
    EXPECT_EQ(data.m_fWeaponShootVariation, 11.5f);
    EXPECT_EQ(data.m_iObjectiveBuildingMaxThreat, -2);
    EXPECT_EQ(data.m_iRWVehicleMaxThreat, 1);
}

TEST_F(AIScriptApi, ScriptsStartTheLevelsAIAndReachItsPlanners)
{
    CAIManagerEntity manager;
    CallScriptFunction("SetAI", &manager);
    EXPECT_EQ(EvaluateLua("", "gAI:GetKorvathTeamAI()"), "nil") << "before the level's AI starts";
    EXPECT_EQ(EvaluateLua("gAI:CreateRWProject('Convoy', 10, 1)"), "nil");

    RunLua("gAI:InitLevelAI()");
    ASSERT_NE(manager.GetHighKor(), nullptr);
    EXPECT_EQ(EvaluateLua("kor = gAI:GetKorvathTeamAI()", "kor ~= nil"), "true");
    // The five numbers given to AddRWProjectIdentity all differ, so swapped arguments would fail
    // the field checks below. KorvathTeamFoundSpawnPoint is called with nil, which it must accept
    // without a script error.
    const LuaCase cases[] = {
        {"gAI:CreateRWProject('Convoy', 0, 1)", "nil", "nil"},
        {"gAI:AddRWProjectIdentity(1, 2, 0, 8, 3)", "nil", "nil"},
        {"gAI:ModifyRWProjectPriority('Convoy', -5)", "nil", "nil"},
        {"gAI:AddRWName('Rust')", "nil", "nil"},
        {"gAI:TriggerSpawn()", "nil", "nil"},
        {"gAI:KorvathTeamFoundSpawnPoint(nil)", "nil", "nil"},
    };
    ExpectLuaCases(cases);
    const CAIHighRWEntity& roadWarriors = *manager.GetHighRW();
    // 'Convoy' was passed to CreateRWProject twice, once before the AI started, yet exactly one
    // project may exist.
    ASSERT_EQ(roadWarriors.GetProjects().size(), 1u);
    const SRWProject& convoy = roadWarriors.GetProjects().front();
    EXPECT_EQ(convoy.name, "Convoy");
    EXPECT_EQ(convoy.type, kProjectReach);
    EXPECT_EQ(convoy.priority, 0) << "0 stays 0, and -5 is held at 0";
    ASSERT_EQ(convoy.identities.size(), 1u);
    EXPECT_EQ(convoy.identities[0].identity, 1);
    EXPECT_EQ(convoy.identities[0].vehicleClass, kVehicleClassHeavy);
    EXPECT_EQ(convoy.identities[0].action, kIdentityActionGoTo);
    EXPECT_EQ(convoy.identities[0].actionTarget, 8);
    EXPECT_EQ(convoy.identities[0].identityTarget, kIdentityTargetTankWeapon);
    EXPECT_EQ(roadWarriors.GetNamePool(), std::vector<std::string>{"Rust"});
    EXPECT_TRUE(manager.GetHighKor()->IsDroneSpawnRequested());
}

// The game's own AI manager handed to the scripts, deleted at the end as the game does at shut-down.
class GameAIScriptApi : public GameApiHost {
protected:
    void SetUp() override
    {
        GameApiHost::SetUp();
        m_manager = GetAIManager();
        // If this fails, the test body is skipped but TearDown still runs; deleting the null
        // pointer then does nothing.
        ASSERT_NE(m_manager, nullptr);
        CallScriptFunction("SetAI", m_manager);
    }
    void TearDown() override
    {
        delete m_manager;
        GameApiHost::TearDown();
    }

    CAIManagerEntity* m_manager = nullptr;
};

TEST_F(GameAIScriptApi, TheKorvathPlannerKeepsItsPathAndItsFourResourceSheets)
{
    RunLua("gAI:InitLevelAI() kor = gAI:GetKorvathTeamAI()");
    const CAIHighKorEntity* planner = m_manager->GetHighKor();
    ASSERT_NE(planner, nullptr);
    // 0.9 becomes id 0, the string '2' counts as the number 2 and 1.9 drones become 1, but a
    // number in place of a boolean, or nil or three numbers in place of a Vec3, matches no
    // overload. The sheet arguments are type, tank, active, drones and weapon threat.
    const LuaCase cases[] = {
        {"kor:AddKorvathPathLocation(1, Vec3(10, 0, 20))", "nil", "nil"},
        {"kor:AddKorvathPathLocation(0.9, Vec3(30, 1, 40))", "nil", "nil"},
        {"kor:AddKorvathPathLocation(2, 1, 2, 3)", "nil", "error: No matching overload found"},
        {"kor:AddKorvathPathLocation(2, nil)", "nil", "error: No matching overload found"},
        {"kor:InitializeDefaultResourceSheet(0, true, false, 3, 5)", "nil", "nil"},
        {"kor:InitializeDefaultResourceSheet('2', false, true, 1.9, -4)", "nil", "nil"},
        {"kor:InitializeDefaultResourceSheet(3, true, true, 2, 2)", "nil", "nil"},
        {"kor:InitializeDefaultResourceSheet(4, true, true, 9, 9)", "nil", "nil"},
        {"kor:InitializeDefaultResourceSheet(-1, true, true, 9, 9)", "nil", "nil"},
        {"kor:InitializeDefaultResourceSheet(1, 1, true, 9, 9)", "nil", "error: No matching overload found"},
    };
    ExpectLuaCases(cases);

    const std::vector<SKorPathLocation>& path = planner->GetPathLocations();
    // Two of the four path calls were refused, and the points keep the order in which they were
    // added, id 1 before id 0.
    ASSERT_EQ(path.size(), 2u);
    EXPECT_EQ(path[0].id, 1);
    EXPECT_EQ(path[0].position.z, 20.0f);
    EXPECT_EQ(path[1].id, 0);
    EXPECT_EQ(path[1].position.x, 30.0f);

    EXPECT_TRUE(planner->GetSheet(kSheetTargetedBuilding).m_bTank);
    EXPECT_EQ(planner->GetSheet(kSheetTargetedBuilding).m_iWeaponThreat, 5);
    // Type 1 is named just in the call that is refused, so this sheet must still hold its starting
    // values.
    EXPECT_FALSE(planner->GetSheet(kSheetTargetedVehicle).m_bTank) << "types outside 0-3 write nothing";
    EXPECT_EQ(planner->GetSheet(kSheetTargetedVehicle).m_iDrones, 0);
    EXPECT_TRUE(planner->GetSheet(kSheetObjectiveBuilding).m_bActive);
    EXPECT_EQ(planner->GetSheet(kSheetObjectiveBuilding).m_iDrones, 1);
    // A negative threat is stored as given, unlike a negative drone count below.
    EXPECT_EQ(planner->GetSheet(kSheetObjectiveBuilding).m_iWeaponThreat, -4);
    EXPECT_EQ(planner->GetSheet(kSheetObjectiveVehicle).m_iDrones, 2);

    // 0/0 is NaN in Lua, so the point has one coordinate that is not finite.
    RunLua("kor:InitializeDefaultResourceSheet(0, true, true, -3, 0) kor:AddKorvathPathLocation(5, Vec3(0/0, 0, 0))");
    EXPECT_EQ(planner->GetSheet(kSheetTargetedBuilding).m_iDrones, 0) << "a negative drone count counts as 0";
    EXPECT_EQ(planner->GetPathLocations().size(), 2u) << "a point that is not finite is refused";
}

TEST_F(GameAIScriptApi, AKorvathPlannerKeptPastItsLevelIsAScriptErrorAndTheNextLevelsIsReached)
{
    RunLua("gAI:InitLevelAI() kor = gAI:GetKorvathTeamAI()");
    ASSERT_NE(m_manager->GetHighKor(), nullptr);
    // Clear ends the planner while the Lua variable kor still refers to it, so both calls must
    // throw instead of reaching it.
    m_manager->Clear();
    const std::string gone = "error: std::runtime_error: 'this Korvath team AI is no longer in the level'";
    EXPECT_EQ(EvaluateLua("kor:AddKorvathPathLocation(1, Vec3(10, 0, 20))"), gone);
    EXPECT_EQ(EvaluateLua("kor:InitializeDefaultResourceSheet(0, true, false, 3, 5)"), gone);

    RunLua("gAI:InitLevelAI() kor = gAI:GetKorvathTeamAI() kor:AddKorvathPathLocation(2, Vec3(1, 2, 3))");
    ASSERT_NE(m_manager->GetHighKor(), nullptr);
    // One point, not more: the new planner starts with an empty path.
    EXPECT_EQ(m_manager->GetHighKor()->GetPathLocations().size(), 1u);

    delete m_manager;
    // Keeps TearDown from deleting the manager a second time.
    m_manager = nullptr;
    EXPECT_EQ(EvaluateLua("kor:AddKorvathPathLocation(3, Vec3(1, 2, 3))"), gone) << "the game's AI is gone";
}

}  // namespace
}  // namespace gd
