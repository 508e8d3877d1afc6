/*
 * Checks how values pass between Lua and bound C++ members by running short Lua statements against
 * objects of the fixture and looking at the outcome from both sides. SetUp gives each test a new
 * state, registers two classes made for these tests and publishes m_probe and m_thing as globals.
 * The rows of a LuaCase table run in order on those same objects, so one row can leave a value
 * behind for the next. Number and boolean fields convert whatever is assigned, while method and
 * constructor arguments have to match by type, except that a key action also takes a numeric
 * string.
 */
#include "script/binding_conventions.h"

#include "base/entity.h"
#include "base/key_action.h"
#include "base/vectors.h"
#include "platform/win32/tests/fatal_error_test_sink.h"
#include "script/script_call.h"
#include "script/tests/script_test_folder.h"

#include <gtest/gtest.h>

#include <string>

namespace gd {

namespace {

// A record with one member of every kind the game binds, and methods that take each argument kind.
struct SProbe {
    float fValue = 0.0f;
    int iValue = 0;
    unsigned int uValue = 0;
    unsigned char cValue = 0;
    bool bValue = false;
    std::string strValue;
    Vec3 vValue;

    // A double holds every 32-bit signed and unsigned value exactly, so one field can record the
    // argument of each Take method, up to 4294967295, without loss.
    double lastArgument = -1.0;
    void TakeInt(int value) { lastArgument = value; }
    void TakeFloat(float value) { lastArgument = value; }
    void TakeByte(unsigned char value) { lastArgument = value; }
    void TakeUnsigned(unsigned int value) { lastArgument = value; }
    void TakeAction(EKeyAction value) { lastArgument = value; }
    void TakeVector(const Vec3& value) { lastArgument = value.x; }
    // Gives a script either a reference to the probe itself or a null pointer, to show how each
    // kind of result arrives.
    SProbe* Self(bool wanted) { return wanted ? this : nullptr; }
};

class CNamedThing : public CEntity {};

class BindingConventions : public testing::Test {
protected:
    void SetUp() override
    {
        // The scripts must be in place before the host starts, because Init fails at the first
        // setup script it cannot load.
        m_folder.CopyGameScripts();
        ASSERT_TRUE(InitScriptLayerHost());
        lua_State* state = GetScripting().m_pLuaState;

        luabind::class_<SProbe> probeClass("Probe");
        BindProperty<&SProbe::fValue>(probeClass, "fValue");
        BindProperty<&SProbe::iValue>(probeClass, "iValue");
        BindProperty<&SProbe::uValue>(probeClass, "uValue");
        BindProperty<&SProbe::cValue>(probeClass, "cValue");
        BindProperty<&SProbe::bValue>(probeClass, "bValue");
        BindProperty<&SProbe::strValue>(probeClass, "strValue");
        BindProperty<&SProbe::vValue>(probeClass, "vValue");
        probeClass.def("TakeInt", &SProbe::TakeInt)
            .def("TakeFloat", &SProbe::TakeFloat)
            .def("TakeByte", &SProbe::TakeByte)
            .def("TakeUnsigned", &SProbe::TakeUnsigned)
            .def("TakeAction", &SProbe::TakeAction)
            .def("TakeVector", &SProbe::TakeVector)
            .def("Self", &SProbe::Self);
        luabind::class_<CNamedThing> namedClass("NamedThing");
        BindEntityName(namedClass);
        // Registration comes before the two globals below, since luabind can only turn a pointer
        // into a script object once its class is known to the state. The globals are pointers, so
        // a write in Lua changes the fixture's members directly.
        luabind::module(state)[probeClass, namedClass];
        luabind::globals(state)["probe"] = &m_probe;
        luabind::globals(state)["thing"] = &m_thing;
    }

    ScriptTestFolder m_folder;
    SProbe m_probe;
    CNamedThing m_thing;
};

TEST_F(BindingConventions, PropertyWritesCoerceWhateverIsAssigned)
{
    // Integers are truncated and then keep their low bits: 4294967298 is 2^32 + 2 and leaves 2,
    // 300 - 256 leaves 44 in a byte, and -1 becomes 255 or 4294967295. Booleans follow Lua, where
    // only nil and false count as false, so 0 and '' give true. The text 'a\0b' is cut at its zero
    // byte, which leaves length 1.
    const LuaCase cases[] = {
        {"probe.iValue = '2.5'", "probe.iValue", "2"},
        {"probe.iValue = 'not a number'", "probe.iValue", "0"},
        {"probe.iValue = -7.9", "probe.iValue", "-7"},
        {"probe.iValue = 4294967298", "probe.iValue", "2"},
        {"probe.uValue = -1", "probe.uValue", "4294967295"},
        {"probe.cValue = 300", "probe.cValue", "44"},
        {"probe.cValue = -1", "probe.cValue", "255"},
        {"probe.fValue = '2.5'", "probe.fValue", "2.5"},
        {"probe.fValue = {}", "probe.fValue", "0"},
        {"probe.bValue = 0", "probe.bValue", "true"},
        {"probe.bValue = ''", "probe.bValue", "true"},
        {"probe.bValue = true; probe.bValue = nil", "probe.bValue", "false"},
        {"probe.strValue = 12", "probe.strValue", "12"},
        {"probe.strValue = 'a\\0b'", "#probe.strValue", "1"},
        {"probe.vValue = Vec3(1, 2, 3)", "probe.vValue.z", "3"},
    };
    ExpectLuaCases(cases);
    EXPECT_EQ(m_probe.vValue.z, 3.0f);
    // The last row that wrote cValue assigned -1, so 255 is what remains in the C++ object.
    EXPECT_EQ(m_probe.cValue, 255);
}

TEST_F(BindingConventions, WritingAStringOrValueClassPropertyWithAnotherKindIsAScriptErrorThatChangesNothing)
{
    m_probe.strValue = "kept";
    m_probe.vValue = Vec3(1, 2, 3);
    // Numbers are missing from this list because a string field accepts them; print stands for a
    // function value.
    const char* const strings[] = {"true", "nil", "{}", "Vec3(1, 2, 3)", "print"};
    for (const char* value : strings) {
        const std::string result = EvaluateLua(std::string("probe.strValue = ") + value);
        EXPECT_NE(result.find("Probe.strValue takes a string or a number, not a value of type"), std::string::npos)
            << value << " gave " << result;
    }
    // A table with the right field names and an object of another registered class are refused as
    // well. The nines differ from the stored 1, 2, 3, so a write that went through would show in
    // the checks below.
    const char* const vectors[] = {"5", "'1, 2, 3'", "nil", "false", "{x = 9, y = 9, z = 9}", "Vec2(9, 9)"};
    for (const char* value : vectors) {
        const std::string result = EvaluateLua(std::string("probe.vValue = ") + value);
        EXPECT_NE(result.find("Probe.vValue takes an object of its class, not a value of type"), std::string::npos)
            << value << " gave " << result;
    }
    EXPECT_EQ(m_probe.strValue, "kept");
    EXPECT_EQ(m_probe.vValue.x, 1.0f);
    EXPECT_EQ(m_probe.vValue.z, 3.0f);
    // A script can catch the error and go on with the value as it was.
    EXPECT_EQ(EvaluateLua("local ok = pcall(function() probe.strValue = false end)", "probe.strValue"), "kept");
}

TEST_F(BindingConventions, AWronglyTypedWriteInAFunctionTheProgramCallsEndsItNamingTheScriptLineRecordAndField)
{
    m_folder.Write("scripts/Definitions.lua", "function Define()\n"
                                              "  probe.fValue = 1\n"
                                              "  probe.vValue = 5\n"
                                              "end\n");
    // Loading only defines the function; the faulty write does not run until Define is called.
    ASSERT_TRUE(GetScripting().LoadScript("./scripts/Definitions.lua"));
    // Turns the fatal error into an exception the test can catch, instead of the end of the
    // process.
    win32::testing::ScopedThrowingSink sink;
    try {
        CallScriptFunction("Define");
        ADD_FAILURE() << "the write was taken";
    } catch (const win32::testing::FatalErrorRaised& error) {
        EXPECT_NE(
            std::string(error.what())
                .find(
                    "scripts/Definitions.lua:3: Probe.vValue takes an object of its class, not a value of type number"),
            std::string::npos)
            << error.what();
    }
}

TEST_F(BindingConventions, AValueClassPropertyReadsAsACopy)
{
    // The first row changes only the copy in v, so the field keeps its 0; the second assigns the
    // copy back and the field becomes 9. Their order matters, because the second leaves its 9 in
    // the probe. In the third row the variable holds the object itself, so the change to x stays.
    const LuaCase cases[] = {
        {"local v = probe.vValue; v.x = 9", "probe.vValue.x", "0"},
        {"local v = probe.vValue; v.x = 9; probe.vValue = v", "probe.vValue.x", "9"},
        {"made = Vec3(1, 2, 3); made.x = 4", "made.x", "4"},
    };
    ExpectLuaCases(cases);
}

TEST_F(BindingConventions, ConstructorsTakeExactlyTheirNumbers)
{
    // The variable made is global because EvaluateLua runs the statement inside a function of its
    // own, where a local would be out of reach of the expression. Vec3('1', 2, 3) fails although a
    // float field would accept the text '2.5'.
    const LuaCase cases[] = {
        {"made = Vec3(1.5, 2, 3)", "made.x + made.y + made.z", "6.5"},
        {"made = Vec2(1, 2)", "made.y", "2"},
        {"made = Vec3(1, 2)", "nil", "error: No matching overload found"},
        {"made = Vec3(1, 2, 3, 4)", "nil", "error: No matching overload found"},
        {"made = Vec3('1', 2, 3)", "nil", "error: No matching overload found"},
        {"made = Vec3()", "nil", "error: No matching overload found"},
        {"made = Vec2(1, 2, 3)", "nil", "error: No matching overload found"},
    };
    ExpectLuaCases(cases);
}

TEST_F(BindingConventions, MethodArgumentsMatchByType)
{
    // The first row succeeds, and its "nil" is just tostring of the expression; the same text '2'
    // is refused by the int, float and byte methods.
    const LuaCase cases[] = {
        {"probe:TakeAction('2')", "nil", "nil"},
        {"probe:TakeInt('2')", "nil", "error: No matching overload found"},
        {"probe:TakeFloat('2')", "nil", "error: No matching overload found"},
        {"probe:TakeByte('2')", "nil", "error: No matching overload found"},
        {"probe:TakeUnsigned('2')", "nil", "error: No matching overload found"},
        {"probe:TakeInt(1, 2)", "nil", "error: No matching overload found"},
        {"probe:TakeVector(nil)", "nil", "error: No matching overload found"},
        {"probe:TakeVector({x = 1})", "nil", "error: No matching overload found"},
        {"probe:TakeAction(nil)", "nil", "error: No matching overload found"},
    };
    ExpectLuaCases(cases);

    struct Converted {
        const char* statement;
        double expected;
    };
    const Converted converted[] = {
        {"probe:TakeAction(2.7)", 2},  {"probe:TakeAction('-3.5')", -3},
        {"probe:TakeAction('2')", 2},  {"probe:TakeInt(-3.9)", -3},
        {"probe:TakeByte(300)", 44},   {"probe:TakeUnsigned(-1)", 4294967295.0},
        {"probe:TakeFloat(0.5)", 0.5}, {"probe:TakeVector(Vec3(4, 5, 6))", 4},
    };
    for (const Converted& c : converted) {
        // Since no row expects -1, a statement that never reached its method cannot pass on the
        // value of the row before.
        m_probe.lastArgument = -1;
        EXPECT_EQ(EvaluateLua(c.statement), "nil") << c.statement;
        EXPECT_EQ(m_probe.lastArgument, c.expected) << c.statement;
    }
}

TEST_F(BindingConventions, ReferencesAndNullResults)
{
    const LuaCase cases[] = {
        {"", "probe:Self(true) ~= nil and probe:Self(true).iValue == probe.iValue", "true"},
        {"", "probe:Self(false)", "nil"},
    };
    ExpectLuaCases(cases);
}

TEST_F(BindingConventions, EntityNamesNeedTheColon)
{
    // With a dot instead of a colon, the text lands in the place of the object and no overload
    // fits. The two failing rows leave the first name in place, as the check after the table
    // confirms.
    const LuaCase cases[] = {
        {"thing:SetName('spawnpoint_objective0')", "thing:GetName()", "spawnpoint_objective0"},
        {"thing.SetName('dot')", "nil", "error: No matching overload found"},
        {"thing:SetName(5)", "nil", "error: No matching overload found"},
    };
    ExpectLuaCases(cases);
    EXPECT_EQ(m_thing.GetName(), "spawnpoint_objective0");
}

}  // namespace

}  // namespace gd
