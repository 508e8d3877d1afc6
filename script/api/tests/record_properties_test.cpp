/*
 * Pins how the properties of script records convert, refuse and copy the values assigned to them.
 * The fixture hands the definitions container and an effect manager to the scripts, whose globals
 * then supply the records. Tables of properties and Lua values are joined into small scripts by
 * shared helpers, and the results come back as text for comparison. A helper leaves its record in
 * the Lua global r, so later evaluations can still reach it.
 */
#include "presentation/effects/effect_manager.h"
#include "script/api/tests/game_api_host.h"
#include "script/script_call.h"
#include "world/world_definitions.h"

#include <gtest/gtest.h>

#include <string>

namespace gd {
namespace {

// The records the scripts fill, with the definitions container and an effect manager handed to them.
class RecordProperties : public GameApiHost {
protected:
    // The base SetUp must come first, as it starts the Lua host that the two calls need.
    void SetUp() override
    {
        GameApiHost::SetUp();
        CallScriptFunction("SetWorldDefinitions", &GetWorldDefinitions());
        CallScriptFunction("SetFXMan", &m_effects);
    }
    void TearDown() override
    {
        // Undoes whatever the scripts changed in the shared container.
        GetWorldDefinitions() = m_saved;
        GameApiHost::TearDown();
    }

    const CWorldDefinitions m_saved = GetWorldDefinitions();
    CEffectManager m_effects;
};

// A property of a record as a script reaches it: the expression that gives the record, the name.
struct SProperty {
    // Lua source, evaluated again each time a helper builds a statement from it.
    const char* record;
    const char* name;
};

// A value assigned from a script and what the property reads afterwards.
struct SConversion {
    // Also Lua source, so a string value carries its own quotes, as in "'7.25'".
    const char* assigned;
    // The text EvaluateLua gives for the property, without quotes.
    const char* reads;
};

// Each value is refused with a script error and the property keeps what it held (read through the
// accessor, "" for the value itself).
template <std::size_t Properties, std::size_t Values>
void ExpectRefused(const SProperty (&properties)[Properties], const char* kept, const char* accessor,
                   const char* const (&values)[Values])
{
    // One record per property takes all the values in turn, so a refused value that still changed
    // something shows up in the comparison after it.
    for (const SProperty& property : properties) {
        const std::string field = std::string("r.") + property.name;
        // The property gets a known value first, since an untouched default could hide a refusal
        // that resets it.
        RunLua(std::string("r = ") + property.record + "; " + field + " = " + kept);
        const std::string before = EvaluateLua("", field + accessor);
        for (const char* value : values) {
            const std::string result = EvaluateLua(field + " = " + value);
            // rfind with position 0 matches at the start only, so this tests for the prefix
            // "error: ".
            EXPECT_EQ(result.rfind("error: ", 0), 0u) << property.name << " = " << value << " gave " << result;
            EXPECT_EQ(EvaluateLua("", field + accessor), before) << property.name << " = " << value;
        }
    }
}

// Each pair runs the record expression anew, so no conversion sees the value of the one before.
// For fMaxSpeed and 2.5 the statement is "r = gDefinitions:NewVehicleDef(); r.fMaxSpeed = 2.5",
// and the expression read back is "r.fMaxSpeed".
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

// These expressions rely on the objects that SetUp hands to the scripts.
constexpr const char* kVehicle = "gDefinitions:NewVehicleDef()";
constexpr const char* kWeapon = "gDefinitions:NewWeaponDef()";
constexpr const char* kEffect = "gDefinitions:NewWeaponEffectDef()";
constexpr const char* kSpawn = "gDefinitions:NewSpawnDef()";
constexpr const char* kObstacle = "gDefinitions:NewObstacleDef()";
constexpr const char* kKorvath = "gDefinitions:NewKorvathDef()";
constexpr const char* kParticle = "gEffects:GetNewParticle()";
constexpr const char* kSound = "gEffects:GetNewSFX()";
constexpr const char* kGib = "gEffects:GetNewGib()";

TEST_F(RecordProperties, FloatPropertiesTakeLuasNumberConversionRoundedToSinglePrecision)
{
    const SProperty properties[] = {
        {kVehicle, "fMaxSpeed"},  {kWeapon, "fScatter"}, {kEffect, "fCruiseHeight"},
        {kSpawn, "fDroneRadius"}, {kObstacle, "fMass"},  {kKorvath, "fPodOffset3"},
    };
    // A string that is no number and a table both give 0 without an error. 0.1 is stored as a
    // float and read back as a double, which shows the rounding in the printed digits.
    const SConversion conversions[] = {
        {"2.5", "2.5"}, {"'7.25'", "7.25"}, {"'seven'", "0"}, {"{}", "0"}, {"0.1", "0.10000000149012"},
    };
    ExpectConversions(properties, conversions);
}

TEST_F(RecordProperties, IntPropertiesTruncateTowardZeroKeepingTheLow32Bits)
{
    const SProperty properties[] = {
        {kVehicle, "iMaxHealth"}, {kWeapon, "iMaxRange"},      {kEffect, "effectType"},
        {kSpawn, "iHealth"},      {kObstacle, "material"},     {kKorvath, "iRadarArmourType"},
        {kParticle, "iMaxPrts"},  {kParticle, "iNumEmitBias"}, {kParticle, "iSrcBlend"},
    };
    // 4294967298 is 2^32 + 2, so its low 32 bits leave 2; -2.5 becomes -2, not -3.
    const SConversion conversions[] = {
        {"-2.5", "-2"}, {"7.9", "7"}, {"'12'", "12"}, {"{}", "0"}, {"4294967298", "2"},
    };
    ExpectConversions(properties, conversions);
}

TEST_F(RecordProperties, TheWheelCountIsOneUnsignedByte)
{
    const SProperty properties[] = {{kVehicle, "uiNumWheels"}};
    // The value is cut to an integer and then to eight bits: 260 - 256 gives 4, and -1 wraps to
    // 255.
    const SConversion conversions[] = {{"4.7", "4"}, {"260", "4"}, {"-1", "255"}, {"'6'", "6"}};
    ExpectConversions(properties, conversions);
}

TEST_F(RecordProperties, BoolPropertiesAreFalseOnlyForNilAndFalse)
{
    const SProperty properties[] = {{kVehicle, "b4WD"},
                                    {kParticle, "bAnimColour"},
                                    {kParticle, "bAnimSize"},
                                    {kParticle, "bAnimRotate"},
                                    {kSound, "bLoops"}};
    // Lua's own truth rule applies, so 0 and the empty string count as true, unlike in C++.
    const SConversion conversions[] = {{"0", "true"}, {"''", "true"}, {"nil", "false"}, {"false", "false"}};
    ExpectConversions(properties, conversions);
}

TEST_F(RecordProperties, StringPropertiesTakeAStringOrANumberAsItsText)
{
    const SProperty properties[] = {
        {kVehicle, "strModelPath"},     {kWeapon, "strMuzzleFlash"}, {kEffect, "strEffect"},
        {kSpawn, "strCapturedTexture"}, {kObstacle, "strSoundEmit"}, {kKorvath, "stdRadarScreenName"},
        {kParticle, "sTextureName"},    {kSound, "soundName"},       {kGib, "modelName"},
    };
    // A number arrives as the text Lua prints for it, so 12 reads back as "12".
    const SConversion conversions[] = {{"'a/b.oxs'", "a/b.oxs"}, {"12", "12"}, {"2.5", "2.5"}};
    ExpectConversions(properties, conversions);
    // Unlike the number properties, which turn a table into 0, these raise an error and keep the
    // old string.
    const char* const refused[] = {"nil", "true", "{}", "Vec3(1, 2, 3)"};
    ExpectRefused(properties, "'kept'", "", refused);
}

// Reading the property, changing a component of what was read, and only then assigning it back.
void ExpectCopiesChangeOnlyByAssignment(const SProperty& property, const char* component)
{
    const std::string field = std::string("r.") + property.name;
    const std::string read = std::string("r = ") + property.record + "; local v = " + field + "; v." + component;
    // Writing to the copy must leave the record alone, so the component still reads its starting
    // value, 0.
    EXPECT_EQ(EvaluateLua(read + " = 5", field + "." + component), "0") << property.name;
    // The same steps followed by an assignment carry the 5 into the record.
    EXPECT_EQ(EvaluateLua(read + " = 5; " + field + " = v", field + "." + component), "5") << property.name;
    // Uses the r left behind by the previous evaluation.
    EXPECT_EQ(EvaluateLua("", field + " ~= " + field), "true") << property.name << ": each read is a new object";
}

TEST_F(RecordProperties, Vec3PropertiesReadAsCopiesAndTakeOnlyAVec3)
{
    const SProperty properties[] = {
        {kVehicle, "vWeaponOffset"}, {kVehicle, "vMassOffset"},  {kVehicle, "vCameraFollow"},
        {kKorvath, "vRadarOffset"},  {kKorvath, "vPipesOffset"}, {kParticle, "vEmitSize"},
        {kParticle, "vDir"},         {kParticle, "vDirBias"},    {kParticle, "vForce"},
    };
    for (const SProperty& property : properties) {
        ExpectCopiesChangeOnlyByAssignment(property, "y");
    }
    // A table with matching field names is no substitute for a Vec3, and neither is a Vec2.
    const char* const refused[] = {"nil", "5", "{x = 1, y = 2, z = 3}", "Vec2(1, 2)"};
    // The comparison goes through .z because each read makes a new object, so a number is compared
    // instead of the object.
    ExpectRefused(properties, "Vec3(7, 8, 9)", ".z", refused);
}

TEST_F(RecordProperties, Vec2PropertiesReadAsCopiesAndTakeOnlyAVec2)
{
    const SProperty properties[] = {
        {kParticle, "cnsSize"}, {kParticle, "initSize"},    {kParticle, "initSizeBias"},
        {kParticle, "endSize"}, {kParticle, "endSizeBias"},
    };
    for (const SProperty& property : properties) {
        ExpectCopiesChangeOnlyByAssignment(property, "x");
    }
    // A Vec3 is refused although it has an x and a y as well.
    const char* const refused[] = {"nil", "Vec3(1, 2, 3)", "{x = 1, y = 2}"};
    ExpectRefused(properties, "Vec2(7, 8)", ".y", refused);
}

TEST_F(RecordProperties, ColourPropertiesReadAsCopiesAndTakeOnlyTheirOwnColourClass)
{
    // cnsColour takes an RGBA, whereas the four colours further down take an RGBAFloat; neither
    // class converts to the other.
    const SProperty bytes[] = {{kParticle, "cnsColour"}};
    ExpectCopiesChangeOnlyByAssignment(bytes[0], "g");
    // A packed number is refused too, so a script has to build the RGBA object.
    const char* const notBytes[] = {"nil", "RGBAFloat(1, 2, 3, 4)", "0xff00ff00"};
    ExpectRefused(bytes, "RGBA(1, 2, 3, 250)", ".a", notBytes);

    const SProperty floats[] = {
        {kParticle, "initColour"},
        {kParticle, "initColourBias"},
        {kParticle, "endColour"},
        {kParticle, "endColourBias"},
    };
    for (const SProperty& property : floats) {
        ExpectCopiesChangeOnlyByAssignment(property, "b");
    }
    const char* const notFloats[] = {"nil", "RGBA(1, 2, 3, 4)", "{r = 1, g = 1, b = 1, a = 1}"};
    ExpectRefused(floats, "RGBAFloat(0.5, 2, -1, 0.25)", ".b", notFloats);
}

}  // namespace
}  // namespace gd
