/*
 * Checks how the game's scripts fill the world's definitions through the gDefinitions container. A
 * script asks for a blank record, sets its fields and passes it to a Set call, which validates it
 * and copies it into the slot that the record's own type field selects. The tests read the same
 * global container from C++ to see what was stored. Because that container is global, the fixture
 * saves it whole and restores it after each test.
 */
#include "script/api/tests/game_api_host.h"
#include "script/script_call.h"
#include "world/world_definitions.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

namespace gd {
namespace {

// The definitions container handed to the game's scripts, put back as it was after each test.
class DefinitionsScriptApi : public GameApiHost {
protected:
    void SetUp() override
    {
        // The host must have started the scripts before SetWorldDefinitions can be called.
        GameApiHost::SetUp();
        CallScriptFunction("SetWorldDefinitions", &GetWorldDefinitions());
    }
    void TearDown() override
    {
        GetWorldDefinitions() = m_saved;
        GameApiHost::TearDown();
    }

    // Copied while the fixture is being constructed, which is before SetUp runs any script that
    // could change the definitions.
    const CWorldDefinitions m_saved = GetWorldDefinitions();
};

TEST_F(DefinitionsScriptApi, TwoNewCallsGiveOneRecordResetByTheSecond)
{
    // `first` and `second` are the same record: the second call blanks it, giving "||0" for two
    // empty paths and a zero mass, and a write through one name shows through the other. A script
    // therefore has to store a record before asking for the next of that type.
    const LuaCase cases[] = {
        {"first = gDefinitions:NewVehicleDef(); first.strModelPath = 'car.oxs'; first.fMass = 3", "first.strModelPath",
         "car.oxs"},
        {"second = gDefinitions:NewVehicleDef()",
         "first.strModelPath .. '|' .. second.strModelPath .. '|' .. first.fMass", "||0"},
        {"second.iMaxHealth = 7", "first.iMaxHealth", "7"},
    };
    ExpectLuaCases(cases);
}

TEST_F(DefinitionsScriptApi, SetCopiesTheRecordIntoTheSlotItsOwnTypeNames)
{
    // The change to strScreenName after the Set call must not reach slot 2, which holds a copy.
    // Nil is answered with false, while a record of the wrong class matches no overload. The
    // Korvath record names no slot, as there is just one.
    const LuaCase cases[] = {
        {"v = gDefinitions:NewVehicleDef(); v.vehicleClass = 2; v.strScreenName = 'Heavy'",
         "gDefinitions:SetVehicleDefinition(v)", "true"},
        {"v.strScreenName = 'changed later'", "nil", "nil"},
        {"w = gDefinitions:NewWeaponDef(); w.weaponType = 7; w.iAmmo = 40", "gDefinitions:SetWeaponDefinition(w)",
         "true"},
        {"e = gDefinitions:NewWeaponEffectDef(); e.effectType = 6; e.fBlastRadius = 12",
         "gDefinitions:SetWeaponEffectDefinition(e)", "true"},
        {"s = gDefinitions:NewSpawnDef(); s.spawnType = 3; s.strName = 'Depot'", "gDefinitions:SetSpawnDefinition(s)",
         "true"},
        {"o = gDefinitions:NewObstacleDef(); o.obstacleType = 91; o.fMass = 5", "gDefinitions:SetObstacleDefinition(o)",
         "true"},
        {"k = gDefinitions:NewKorvathDef(); k.fShakeForce = 9", "gDefinitions:SetKorvathDefinition(k)", "true"},
        {"gDefinitions:SetWeaponArmourRules(2, 1, 300)", "nil", "nil"},
        {"", "gDefinitions:SetVehicleDefinition(nil)", "false"},
        {"", "gDefinitions:SetKorvathDefinition(nil)", "false"},
        {"gDefinitions:SetVehicleDefinition(gDefinitions:NewWeaponDef())", "nil", "error: No matching overload found"},
    };
    ExpectLuaCases(cases);
    const CWorldDefinitions& definitions = GetWorldDefinitions();
    EXPECT_EQ(definitions.vehicleDefs[2].strScreenName, "Heavy");
    EXPECT_EQ(definitions.weaponDefs[7].iAmmo, 40);
    EXPECT_EQ(definitions.weaponEffects[6].fBlastRadius, 12.0f);
    EXPECT_EQ(definitions.spawnDefs[3].strName, "Depot");
    EXPECT_EQ(definitions.obstacleDefs[91].fMass, 5.0f);
    EXPECT_EQ(definitions.korvathDef.fShakeForce, 9.0f);
    // 300 does not fit in a byte, and 300 - 256 leaves 44.
    EXPECT_EQ(definitions.GetDamagePercent(2, 1), 44) << "the percentage is one unsigned byte";
}

TEST_F(DefinitionsScriptApi, ARecordThePhysicsCannotTakeIsRefusedNamingTheLineTheRecordAndTheFieldAndNotStored)
{
    const CWorldDefinitions& definitions = GetWorldDefinitions();
    // Remembered so that the refused records can be shown to have left these two slots alone.
    const float heavyMass = definitions.vehicleDefs[4].fMass;
    const float blastRadius = definitions.weaponEffects[5].fBlastRadius;
    // The expected text stops at "[string", the start of the position Lua gives for code run from
    // a string; the rest is checked in the loop below. 3e38 is still a finite float, so it must be
    // refused by range and not merely as infinite.
    const LuaCase cases[] = {
        {"v = gDefinitions:NewVehicleDef(); v.vehicleClass = 4; v.fMass = 3e38; gDefinitions:SetVehicleDefinition(v)",
         "nil", "error: std::runtime_error: '[string"},
        {"v = gDefinitions:NewVehicleDef(); v.vMassOffset = Vec3(0, -math.huge, 0); "
         "gDefinitions:SetVehicleDefinition(v)",
         "nil", "error: std::runtime_error: '[string"},
        {"v = gDefinitions:NewVehicleDef(); v.fSpringDamping = -5; gDefinitions:SetVehicleDefinition(v)", "nil",
         "error: std::runtime_error: '[string"},
        {"v = gDefinitions:NewVehicleDef(); v.fWheelBounciness = 2; gDefinitions:SetVehicleDefinition(v)", "nil",
         "error: std::runtime_error: '[string"},
        {"e = gDefinitions:NewWeaponEffectDef(); e.effectType = 5; e.fBlastRadius = 3e38; "
         "gDefinitions:SetWeaponEffectDefinition(e)",
         "nil", "error: std::runtime_error: '[string"},
        {"e = gDefinitions:NewWeaponEffectDef(); e.effectType = 6; e.fSpeed = 0/0; "
         "gDefinitions:SetWeaponEffectDefinition(e)",
         "nil", "error: std::runtime_error: '[string"},
    };
    // Entry i belongs to case i, so the two lists must keep the same order. Records that set no
    // class are reported as class 0, the blank value. The last entry stops before the value
    // because the text of a not-a-number differs between platforms.
    const char* const named[] = {
        ("SVehicleDefinition.fMass of vehicleClass 4 is 3e+38, not a mass the physics can take "
         "(0 to 1e+06)"),
        "SVehicleDefinition.vMassOffset of vehicleClass 0 is -inf",
        "SVehicleDefinition.fSpringDamping of vehicleClass 0 is -5",
        "SVehicleDefinition.fWheelBounciness of vehicleClass 0 is 2, not a fraction",
        "SWeaponEffect.fBlastRadius of effectType 5 is 3e+38",
        "SWeaponEffect.fSpeed of effectType 6 is "};
    ExpectLuaCases(cases);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // Runs each statement a second time to see the full message. That is harmless, since every
        // statement begins with a blank record.
        const std::string result = EvaluateLua(cases[i].statement);
        EXPECT_NE(result.find(named[i]), std::string::npos) << result;
    }
    EXPECT_EQ(definitions.vehicleDefs[4].fMass, heavyMass) << "the slot keeps its record";
    EXPECT_EQ(definitions.weaponEffects[5].fBlastRadius, blastRadius);
    // The limits themselves are allowed: a mass of 1e6 is taken, into the same slot 4 that kept
    // its old record above.
    const LuaCase taken[] = {
        {"v = gDefinitions:NewVehicleDef(); v.vehicleClass = 4; v.fMass = 1e6; v.fSpringStiffness = 1e7; "
         "v.vMassOffset = Vec3(-1000, 0, 1000)",
         "gDefinitions:SetVehicleDefinition(v)", "true"},
    };
    ExpectLuaCases(taken);
    EXPECT_EQ(definitions.vehicleDefs[4].fMass, 1.0e6f);
}

TEST_F(DefinitionsScriptApi, AddWeaponTruncatesTheTypeAndFrameAndAppendsEveryCall)
{
    // The first pair holds weapon type and attach frame, so 4.9 and 1.2 become 4 and 1. Then come
    // offset, rotation, yaw range and pitch range.
    const char* const add = "k:AddWeapon(Vec2(4.9, 1.2), Vec3(1, 2, 3), Vec3(0, 90, 0), Vec2(-45, 45), Vec2(-5, 30))";
    // The refused calls lack an argument, pass nil, pass a Vec2 where a Vec3 belongs, or use a dot
    // instead of a colon and so omit the record itself. The mounts reach the world's definitions
    // only with the final Set call.
    const LuaCase cases[] = {
        {"k = gDefinitions:NewKorvathDef()", add, "true"},
        {"", add, "true"},
        {"", "k:AddWeapon(Vec2(-0.5, 0), Vec3(0, 0, 0), Vec3(0, 0, 0), Vec2(0, 0), Vec2(0, 0))", "true"},
        {"k:AddWeapon(Vec2(5, 0), Vec3(0, 0, 0), Vec3(0, 0, 0), Vec2(0, 0))", "nil",
         "error: No matching overload found"},
        {"k:AddWeapon(nil, Vec3(0, 0, 0), Vec3(0, 0, 0), Vec2(0, 0), Vec2(0, 0))", "nil",
         "error: No matching overload found"},
        {"k:AddWeapon(Vec2(5, 0), Vec2(0, 0), Vec3(0, 0, 0), Vec2(0, 0), Vec2(0, 0))", "nil",
         "error: No matching overload found"},
        {"k.AddWeapon(Vec2(5, 0), Vec3(0, 0, 0), Vec3(0, 0, 0), Vec2(0, 0), Vec2(0, 0))", "nil",
         "error: No matching overload found"},
        {"", "gDefinitions:SetKorvathDefinition(k)", "true"},
    };
    ExpectLuaCases(cases);
    const std::vector<SKorvathWeaponMount>& mounts = GetWorldDefinitions().korvathDef.weaponMounts;
    // Three calls were accepted, and the refused ones appended nothing.
    ASSERT_EQ(mounts.size(), 3u);
    EXPECT_EQ(mounts[0].weaponType, 4);
    EXPECT_EQ(mounts[0].iAttachFrame, 1);
    EXPECT_EQ(mounts[0].vOffset.z, 3.0f);
    EXPECT_EQ(mounts[0].vRotation.y, 90.0f);
    EXPECT_EQ(mounts[0].fYawMin, -45.0f);
    EXPECT_EQ(mounts[0].fPitchMax, 30.0f);
    EXPECT_EQ(mounts[1].weaponType, 4) << "equal mounts are not merged";
    // -0.5 is cut towards zero; rounding down would have given -1.
    EXPECT_EQ(mounts[2].weaponType, 0);
}

TEST_F(DefinitionsScriptApi, RecordClassesHaveNoConstructor)
{
    // Scripts get these records from the container's New calls, never by calling the class. The
    // rfind at position 0 tests only that the result begins with "error: ", leaving the wording
    // open.
    for (const char* name : {"SVehicleDefinition", "SKorvathDefinition", "SWeaponDefinition", "SSpawnDefinition",
                             "SObstacleDefinition", "SWeaponEffect", "SLevelDefinition", "CWorldDefinitions"}) {
        const std::string result = EvaluateLua(std::string("made = ") + name + "()");
        EXPECT_EQ(result.rfind("error: ", 0), 0u) << name << " gave " << result;
    }
}

}  // namespace
}  // namespace gd
