#include "script/api/tests/game_api_host.h"
#include "script/script_call.h"
#include "world/world_definitions.h"

#include <gtest/gtest.h>

#include <string>

namespace gd {
namespace {

// The records the scripts fill, with the definitions container handed to them.
class RecordProperties : public GameApiHost {
protected:
    void SetUp() override
    {
        GameApiHost::SetUp();
        CallScriptFunction("SetWorldDefinitions", &GetWorldDefinitions());
    }
};

// A property of a record as a script reaches it: the expression that gives the record, the name.
struct SProperty {
    const char* record;
    const char* name;
};

// A value assigned from a script and what the property reads afterwards.
struct SConversion {
    const char* assigned;
    const char* reads;
};

// Each value is refused with a script error and the property keeps what it held (read through the
// accessor, "" for the value itself).
template <std::size_t Properties, std::size_t Values>
void ExpectRefused(const SProperty (&properties)[Properties], const char* kept, const char* accessor,
                   const char* const (&values)[Values])
{
    for (const SProperty& property : properties) {
        const std::string field = std::string("r.") + property.name;
        RunLua(std::string("r = ") + property.record + "; " + field + " = " + kept);
        const std::string before = EvaluateLua("", field + accessor);
        for (const char* value : values) {
            const std::string result = EvaluateLua(field + " = " + value);
            EXPECT_EQ(result.rfind("error: ", 0), 0u) << property.name << " = " << value << " gave " << result;
            EXPECT_EQ(EvaluateLua("", field + accessor), before) << property.name << " = " << value;
        }
    }
}

template <std::size_t Properties, std::size_t Conversions>
void ExpectConversions(const SProperty (&properties)[Properties], const SConversion (&conversions)[Conversions])
{
    for (const SProperty& property : properties) {
        for (const SConversion& conversion : conversions) {
            const std::string field = std::string("r.") + property.name;
            const std::string statement =
                std::string("r = ") + property.record + "; " + field + " = " + conversion.assigned;
            const std::string result = EvaluateLua(statement, field);
            EXPECT_EQ(result, conversion.reads) << property.name << " = " << conversion.assigned;
        }
    }
}

constexpr const char* kVehicle = "gDefinitions:NewVehicleDef()";
constexpr const char* kWeapon = "gDefinitions:NewWeaponDef()";
constexpr const char* kEffect = "gDefinitions:NewWeaponEffectDef()";
constexpr const char* kSpawn = "gDefinitions:NewSpawnDef()";
constexpr const char* kObstacle = "gDefinitions:NewObstacleDef()";
constexpr const char* kKorvath = "gDefinitions:NewKorvathDef()";

TEST_F(RecordProperties, FloatPropertiesTakeLuasNumberConversionRoundedToSinglePrecision)
{
    const SProperty properties[] = {
        {kVehicle, "fMaxSpeed"},  {kWeapon, "fScatter"}, {kEffect, "fCruiseHeight"},
        {kSpawn, "fDroneRadius"}, {kObstacle, "fMass"},  {kKorvath, "fPodOffset3"},
    };
    const SConversion conversions[] = {
        {"2.5", "2.5"}, {"'7.25'", "7.25"}, {"'seven'", "0"}, {"{}", "0"}, {"0.1", "0.10000000149012"},
    };
    ExpectConversions(properties, conversions);
}

TEST_F(RecordProperties, IntPropertiesTruncateTowardZeroKeepingTheLow32Bits)
{
    const SProperty properties[] = {
        {kVehicle, "iMaxHealth"}, {kWeapon, "iMaxRange"},  {kEffect, "effectType"},
        {kSpawn, "iHealth"},      {kObstacle, "material"}, {kKorvath, "iRadarArmourType"},
    };
    const SConversion conversions[] = {
        {"-2.5", "-2"}, {"7.9", "7"}, {"'12'", "12"}, {"{}", "0"}, {"4294967298", "2"},
    };
    ExpectConversions(properties, conversions);
}

TEST_F(RecordProperties, TheWheelCountIsOneUnsignedByte)
{
    const SProperty properties[] = {{kVehicle, "uiNumWheels"}};
    const SConversion conversions[] = {{"4.7", "4"}, {"260", "4"}, {"-1", "255"}, {"'6'", "6"}};
    ExpectConversions(properties, conversions);
}

TEST_F(RecordProperties, BoolPropertiesAreFalseOnlyForNilAndFalse)
{
    const SProperty properties[] = {{kVehicle, "b4WD"}};
    const SConversion conversions[] = {{"0", "true"}, {"''", "true"}, {"nil", "false"}, {"false", "false"}};
    ExpectConversions(properties, conversions);
}

TEST_F(RecordProperties, StringPropertiesTakeAStringOrANumberAsItsText)
{
    const SProperty properties[] = {
        {kVehicle, "strModelPath"},     {kWeapon, "strMuzzleFlash"}, {kEffect, "strEffect"},
        {kSpawn, "strCapturedTexture"}, {kObstacle, "strSoundEmit"}, {kKorvath, "stdRadarScreenName"},
    };
    const SConversion conversions[] = {{"'a/b.oxs'", "a/b.oxs"}, {"12", "12"}, {"2.5", "2.5"}};
    ExpectConversions(properties, conversions);
    const char* const refused[] = {"nil", "true", "{}", "Vec3(1, 2, 3)"};
    ExpectRefused(properties, "'kept'", "", refused);
}

TEST_F(RecordProperties, Vec3PropertiesReadAsCopiesAndChangeOnlyByAssignment)
{
    const SProperty properties[] = {
        {kVehicle, "vWeaponOffset"}, {kVehicle, "vMassOffset"},  {kVehicle, "vCameraFollow"},
        {kKorvath, "vRadarOffset"},  {kKorvath, "vPipesOffset"},
    };
    for (const SProperty& property : properties) {
        const std::string field = std::string("r.") + property.name;
        const std::string copy = std::string("r = ") + property.record + "; local v = " + field + "; v.y = 5";
        EXPECT_EQ(EvaluateLua(copy, field + ".y"), "0") << property.name;
        const std::string assign =
            std::string("r = ") + property.record + "; local v = " + field + "; v.y = 5; " + field + " = v";
        EXPECT_EQ(EvaluateLua(assign, field + ".y"), "5") << property.name;
        EXPECT_EQ(EvaluateLua("", field + " ~= " + field), "true") << "each read is a new object";
    }
    const char* const refused[] = {"nil", "5", "{x = 1, y = 2, z = 3}", "Vec2(1, 2)"};
    ExpectRefused(properties, "Vec3(7, 8, 9)", ".z", refused);
}

}  // namespace
}  // namespace gd
