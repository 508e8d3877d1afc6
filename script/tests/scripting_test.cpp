/*
 * Exercises the script host from start to reset: which setup scripts run and in what order, how a
 * failing one stops the start, what a failed load or call reports, and when a reset takes effect.
 * A test writes real Lua files into its script folder, starts the host on them, and then looks at
 * Lua globals, captured stderr or the height of the Lua stack. The folder has to be filled before
 * the host starts, because the setup scripts run during the start. Every test works on the host
 * that gd::GetScripting() returns, so each starts it again instead of relying on what the previous
 * test left.
 */
#include "script/scripting.h"

#include "platform/win32/tests/fatal_error_test_sink.h"
#include "script/script_call.h"
#include "script/tests/script_test_folder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using win32::testing::FatalErrorRaised;
using win32::testing::ScopedThrowingSink;

// Listed in the order in which Init runs them; the tests compare `ran` with this order spelled
// out, so a change here has to be made there too.
const std::vector<std::string> kSetupNames = {"LuaSetup",  "LoadLevel", "AISetUp", "StartLevel", "ConfigFunctions",
                                              "LoadAudio", "Vehicles",  "Weapons", "Objects",    "LoadEffects"};

// Each setup script appends its name to the global `ran`, so a test sees which ones ran.
void WriteMarkingSetupScripts(const ScriptTestFolder& folder)
{
    for (const std::string& name : kSetupNames) {
        // The first script finds `ran` nil and starts from ''; after two scripts it holds
        // "LuaSetup,LoadLevel,".
        folder.Write("scripts/" + name + ".lua", "ran = (ran or '') .. '" + name + ",'\n");
    }
}

// Pops the value it pushed, so that the checks of the stack height that follow still hold.
bool GlobalIsNil(const char* name)
{
    lua_State* state = gd::GetScripting().m_pLuaState;
    lua_getglobal(state, name);
    const bool isNil = lua_isnil(state, -1);
    lua_pop(state, 1);
    return isNil;
}

std::string GlobalText(const char* name)
{
    // Starts empty, so a read that stores nothing compares as "".
    std::string text;
    gd::ReadScriptGlobal(name, text);
    return text;
}

// Runs `call` and returns the text of the fatal error it raises, checking that it is exit code 1 and
// that the Lua stack is as it was.
template <class Call> std::string FatalTextOf(Call call)
{
    // Has to be in place before the call: the fatal error must arrive as a C++ exception for the
    // catch below to see it.
    ScopedThrowingSink sink;
    const int top = lua_gettop(gd::GetScripting().m_pLuaState);
    try {
        call();
    } catch (const FatalErrorRaised& error) {
        EXPECT_EQ(error.exitCode, 1);
        EXPECT_EQ(lua_gettop(gd::GetScripting().m_pLuaState), top);
        return error.what();
    }
    // Reached only when the call returned normally. The empty text then fails the caller's search
    // as well.
    ADD_FAILURE() << "no fatal error";
    return "";
}

TEST(Scripting, InitRunsTheSetupScriptsThenTheInstalledRegistration)
{
    ScriptTestFolder folder;
    WriteMarkingSetupScripts(folder);
    // Static because the callback captures nothing and so can only reach variables with static
    // storage.
    static std::string ranBeforeRegistration;
    gd::GetScripting().SetRegistration([](lua_State* state) {
        lua_getglobal(state, "ran");
        // Copied into the string before the pop, since Lua guarantees the pointer only while the
        // value is on the stack.
        ranBeforeRegistration = lua_tostring(state, -1);
        lua_pop(state, 1);
        RegisterScriptLayerClasses(state);
    });
    ASSERT_TRUE(gd::GetScripting().Init());
    // All ten names are there, so the registration ran after the last setup script and not between
    // two of them.
    EXPECT_EQ(ranBeforeRegistration, "LuaSetup,LoadLevel,AISetUp,StartLevel,ConfigFunctions,LoadAudio,Vehicles,Weapons,"
                                     "Objects,LoadEffects,");
    EXPECT_FALSE(GlobalIsNil("Vec3"));
    EXPECT_EQ(lua_gettop(gd::GetScripting().m_pLuaState), 0);

    // With no registration installed, a second Init must give a state without Vec3, which also
    // shows that nothing carries over from the first.
    gd::GetScripting().SetRegistration(nullptr);
    ASSERT_TRUE(gd::GetScripting().Init());
    EXPECT_TRUE(GlobalIsNil("Vec3"));
}

struct FailingSetupCase {
    const char* label;
    const char* weaponsScript;  // null: the file is missing
    const char* message;        // part of Lua's message, the second warning
    bool weaponsRan;            // whether the top of the failing script ran before its error
};

TEST(Scripting, AFailingSetupScriptStopsInitAndRunsNoLaterScript)
{
    // A syntax error stops the file before its first line runs, so Weapons leaves no mark; the two
    // runtime errors come after that line. In the last row Vec3 is still nil, because the classes
    // are registered only after the setup scripts.
    const FailingSetupCase cases[] = {
        {"missing", nullptr, "cannot open", false},
        {"syntax error", "ran = (ran or '') .. 'Weapons,'\nthis is not Lua", "syntax error", false},
        {"runtime error", "ran = (ran or '') .. 'Weapons,'\nerror('no weapons today')", "no weapons today", true},
        {"bound name at the top level", "ran = (ran or '') .. 'Weapons,'\nlocal v = Vec3(1, 2, 3)", "Vec3", true},
    };
    for (const FailingSetupCase& c : cases) {
        SCOPED_TRACE(c.label);
        ScriptTestFolder folder;
        WriteMarkingSetupScripts(folder);
        if (c.weaponsScript) {
            folder.Write("scripts/Weapons.lua", c.weaponsScript);
        } else {
            std::filesystem::remove(folder.Root() / "scripts" / "Weapons.lua");
        }
        testing::internal::CaptureStderr();
        const bool initialised = InitScriptLayerHost();
        const std::string output = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(initialised);

        const std::string firstWarning = "Warning: Error Processing .\\scripts\\Weapons.lua\nWarning: ";
        const size_t at = output.find(firstWarning);
        // Stops the test here, because the substr below needs a real position.
        ASSERT_NE(at, std::string::npos) << output;
        const std::string secondWarning = output.substr(at + firstWarning.size());
        // Looks only at the rest of the second warning's line, so a match further down the output
        // does not count.
        EXPECT_NE(secondWarning.substr(0, secondWarning.find('\n')).find(c.message), std::string::npos) << output;

        const std::string before = "LuaSetup,LoadLevel,AISetUp,StartLevel,ConfigFunctions,LoadAudio,Vehicles,";
        // An exact comparison, so it also proves that Objects and LoadEffects, which come after
        // Weapons, did not run.
        EXPECT_EQ(GlobalText("ran"), c.weaponsRan ? before + "Weapons," : before);
        // A failed setup must also skip the registration, so no class name may exist.
        for (const char* name : {"Vec3", "Vec2", "CScripting"}) {
            EXPECT_TRUE(GlobalIsNil(name)) << name;
        }
        EXPECT_EQ(lua_gettop(gd::GetScripting().m_pLuaState), 0);
    }
}

TEST(Scripting, ABoundNameWorksInsideAFunctionThatRunsAfterInit)
{
    ScriptTestFolder folder;
    WriteMarkingSetupScripts(folder);
    // Defining the function does not look up Vec3; the lookup happens when it is called, and by
    // then the class is registered.
    folder.Write("scripts/Objects.lua", "function MakeVector() return Vec3(1, 2, 3) end\n");
    ASSERT_TRUE(InitScriptLayerHost());
    const gd::Vec3 made = gd::CallScriptFunction<gd::Vec3>("MakeVector");
    EXPECT_EQ(made.x, 1.0f);
    EXPECT_EQ(made.y, 2.0f);
    EXPECT_EQ(made.z, 3.0f);
}

// Gives each test a host whose setup scripts all succeeded. The folder is a member so that it
// lasts as long as the test, which writes more scripts into it.
class LoadedHost : public testing::Test {
protected:
    void SetUp() override
    {
        WriteMarkingSetupScripts(m_folder);
        ASSERT_TRUE(InitScriptLayerHost());
    }
    ScriptTestFolder m_folder;
};

TEST_F(LoadedHost, LoadScriptWithASyntaxErrorRunsNoneOfTheFile)
{
    // The first line is valid by itself, but Lua compiles the whole file before it runs any of it,
    // so `early` is never set.
    m_folder.Write("scripts/broken.lua", "early = 1\nthis is not Lua\n");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(gd::GetScripting().LoadScript(".\\scripts\\broken.lua"));
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(GlobalIsNil("early"));
    EXPECT_EQ(lua_gettop(gd::GetScripting().m_pLuaState), 0);
}

TEST_F(LoadedHost, LoadScriptKeepsWhatTheFileDidBeforeItsError)
{
    // Nothing is rolled back: the global set before error() stays, and the line after it never
    // runs.
    m_folder.Write("scripts/half.lua", "early = 'set'\nerror('stop here')\nlate = 'set'\n");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(gd::GetScripting().LoadScript("./scripts/half.lua"));
    const std::string output = testing::internal::GetCapturedStderr();
    // The warning shows the path as the caller wrote it, here with forward slashes.
    EXPECT_NE(output.find("Warning: Error Processing ./scripts/half.lua\n"), std::string::npos) << output;
    EXPECT_NE(output.find("stop here"), std::string::npos) << output;
    EXPECT_EQ(GlobalText("early"), "set");
    EXPECT_TRUE(GlobalIsNil("late"));
    EXPECT_EQ(lua_gettop(gd::GetScripting().m_pLuaState), 0);
}

TEST_F(LoadedHost, LoadScriptFindsFilesWhateverTheCaseOfTheirNames)
{
    m_folder.Write("scripts/MixedCase.lua", "found = 'yes'\n");
    EXPECT_TRUE(gd::GetScripting().LoadScript(".\\SCRIPTS\\mixedcase.lua"));
    EXPECT_EQ(GlobalText("found"), "yes");
}

TEST_F(LoadedHost, AScriptGetsTheBooleanOfItsOwnLoadScript)
{
    m_folder.Write("scripts/good.lua", "loadedByScript = true\n");
    // Only a true followed by a false gives true. Lua counts the number 0 as true, so a failed
    // load that answered 0 would fail this test.
    RunLua("function TryLoads(host)"
           "  return host:LoadScript('./scripts/good.lua') and not host:LoadScript('./none.lua') end");
    testing::internal::CaptureStderr();
    EXPECT_TRUE(gd::CallScriptFunction<bool>("TryLoads", &gd::GetScripting()));
    testing::internal::GetCapturedStderr();
}

TEST_F(LoadedHost, AFailedCallShowsTheErrorValueAndEndsWithExitCodeOne)
{
    struct Case {
        const char* body;
        const char* shown;
    };
    // A table has no text to show, so a fixed message stands in for it, while a number is shown as
    // text. Level 0 keeps Lua from putting the script position in front of the message.
    const Case cases[] = {
        {"error({})", "An unknown LUA error occured"}, {"error(42, 0)", "42"},
        {"error('out of fuel', 0)", "out of fuel"},    {"local nothing = nil; nothing()", "attempt to call"},
        {"Vec3(1, 2)", "No matching overload found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        // Redefines Fails in the same state on each pass, so the host must still be usable after
        // the previous fatal error.
        RunLua(std::string("function Fails() ") + c.body + " end");
        EXPECT_NE(FatalTextOf([] { gd::CallScriptFunction("Fails"); }).find(c.shown), std::string::npos);
    }
    EXPECT_NE(FatalTextOf([] { gd::CallScriptFunction<bool>("NoSuchFunction"); }).find("attempt to call a nil value"),
              std::string::npos);
}

TEST_F(LoadedHost, AResetFromTheProgramLeavesABareState)
{
    gd::GetScripting().ResetLuaState();
    // One name of each kind: a standard library, a script's global, a registered class and a base
    // function.
    for (const char* name : {"string", "ran", "Vec3", "collectgarbage"}) {
        EXPECT_TRUE(GlobalIsNil(name)) << name;
    }
    EXPECT_NE(FatalTextOf([] { gd::CallScriptFunction("SetAudio"); }).find("attempt to call a nil value"),
              std::string::npos);
}

TEST_F(LoadedHost, AResetAskedForByARunningScriptWaitsUntilTheProgramsCallReturns)
{
    // The script goes on using the state after asking for the reset: the string library is still there.
    RunLua(R"(
        function ResetThenWork(host)
            host:ResetLuaState()
            return string.len('still here')
        end)");
    // 'still here' has 10 characters, so the script ran to its end and its result reached the
    // caller despite the reset.
    EXPECT_EQ(gd::CallScriptFunction<int>("ResetThenWork", &gd::GetScripting()), 10);
    // Once the call has returned the reset is done, and even the function that asked for it is
    // gone.
    for (const char* name : {"string", "ResetThenWork", "ran"}) {
        EXPECT_TRUE(GlobalIsNil(name)) << name;
    }
    EXPECT_EQ(lua_gettop(gd::GetScripting().m_pLuaState), 0);
}

}  // namespace
