/*
 * Checks calls from C++ into Lua: how arguments arrive, which results are accepted and what a
 * failed call leaves behind. CallResult defines a Lua function from a body, calls it through
 * CallScriptFunction and turns a fatal error into an empty optional, so accepted and refused
 * results fit in one table. ScopedThrowingSink makes that possible by throwing where the program
 * would otherwise end. Stack heights are compared as well, because a call must leave the stack as
 * it found it even when it fails.
 */
#include "script/script_call.h"

#include "platform/win32/tests/fatal_error_test_sink.h"
#include "script/tests/script_test_folder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using win32::testing::FatalErrorRaised;
using win32::testing::ScopedThrowingSink;

class ScriptCall : public testing::Test {
protected:
    void SetUp() override
    {
        m_folder.CopyGameScripts();
        ASSERT_TRUE(InitScriptLayerHost());
    }

    int Top() const { return lua_gettop(gd::GetScripting().m_pLuaState); }

    // Defines the global function Result with the body, calls it wanting a Result, and returns the
    // converted value, or nothing when the call ended the program (exit code 1, stack as it was).
    template <class Result> std::optional<Result> CallResult(const std::string& body)
    {
        // Redefines the same global each time, so no case sees the function of an earlier one.
        RunLua("function Result() " + body + " end");
        ScopedThrowingSink sink;
        const int top = Top();
        try {
            const Result value = gd::CallScriptFunction<Result>("Result");
            EXPECT_EQ(Top(), top);
            return value;
        } catch (const FatalErrorRaised& error) {
            EXPECT_EQ(error.exitCode, 1);
            // The message has to name the function in quotes, which tells a refused result from a
            // script error with some other text.
            EXPECT_NE(std::string(error.what()).find("\"Result\""), std::string::npos) << error.what();
            EXPECT_EQ(Top(), top);
            return std::nullopt;
        }
    }

    ScriptTestFolder m_folder;
};

template <class Result> struct ResultCase {
    const char* body;
    std::optional<Result> expected;  // nothing: the result does not qualify and the call fails
};

TEST_F(ScriptCall, NumberResultsMustBeNumbersAndIntegersAreTruncated)
{
    // 4294967297 is 2^32 + 1 and keeps its low 32 bits, giving 1. Of "return 7, 8" only the first
    // value is kept, as one result is requested, and an empty body yields nil in its place, which
    // is not a number.
    const ResultCase<int> intCases[] = {
        {"return 3.9", 3},  {"return -3.9", -3},          {"return 4294967297", 1},
        {"return 7, 8", 7}, {"return '7'", std::nullopt}, {"return nil", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : intCases) {
        EXPECT_EQ(CallResult<int>(c.body), c.expected) << c.body;
    }

    const ResultCase<unsigned int> unsignedCases[] = {
        {"return 3.9", 3u},
        {"return -1", 4294967295u},
        {"return true", std::nullopt},
    };
    for (const auto& c : unsignedCases) {
        EXPECT_EQ(CallResult<unsigned int>(c.body), c.expected) << c.body;
    }

    const ResultCase<float> floatCases[] = {
        {"return 2.5", 2.5f},
        {"return '5'", std::nullopt},
        {"return {}", std::nullopt},
    };
    for (const auto& c : floatCases) {
        EXPECT_EQ(CallResult<float>(c.body), c.expected) << c.body;
    }
}

TEST_F(ScriptCall, BooleanResultsMustBeBooleans)
{
    // Lua's own truth rules do not apply here: nil and 1 are refused rather than read as false and
    // true.
    const ResultCase<bool> cases[] = {
        {"return true", true},      {"return false", false},         {"return nil", std::nullopt},
        {"return 1", std::nullopt}, {"return 'true'", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CallResult<bool>(c.body), c.expected) << c.body;
    }
}

TEST_F(ScriptCall, Vec3ResultsMustBeVec3Objects)
{
    const std::optional<gd::Vec3> made = CallResult<gd::Vec3>("return Vec3(1, 2.5, -3)");
    ASSERT_TRUE(made);
    EXPECT_EQ(made->x, 1.0f);
    EXPECT_EQ(made->y, 2.5f);
    EXPECT_EQ(made->z, -3.0f);
    for (const char* body : {"return nil", "return {x = 1, y = 2, z = 3}", "return Vec2(1, 2)", "return 5"}) {
        EXPECT_FALSE(CallResult<gd::Vec3>(body)) << body;
    }
}

TEST_F(ScriptCall, ArgumentsReachTheScriptAsTheirLuaTypes)
{
    RunLua("function Describe(a, b) described = type(a) .. ':' .. tostring(a) .. ',' .. type(b) end");
    gd::Vec3 vector(1, 2, 3);
    const auto described = [] {
        std::string text;
        gd::ReadScriptGlobal("described", text);
        return text;
    };
    // Describe stores its findings in a global, which described() reads back after the call has
    // returned.
    gd::CallScriptFunction("Describe", 5, true);
    EXPECT_EQ(described(), "number:5,boolean");
    gd::CallScriptFunction("Describe", 2.5, std::string("text"));
    EXPECT_EQ(described(), "number:2.5,string");
    // The cast gives the null a pointer type, which selects the Object* overload and so pushes
    // nil.
    gd::CallScriptFunction("Describe", "name", static_cast<gd::CScripting*>(nullptr));
    EXPECT_EQ(described(), "string:name,nil");
    gd::CallScriptFunction("Describe", &gd::GetScripting(), vector);
    // Only the start is compared, since the rest of the text for an object is not fixed.
    EXPECT_EQ(described().substr(0, 9), "userdata:");
    EXPECT_EQ(described().substr(described().find(',')), ",userdata");
    EXPECT_EQ(Top(), 0);
}

TEST_F(ScriptCall, AVec3ArgumentIsACopyThatTheScriptOwns)
{
    RunLua("function Keep(v) kept = v; v.x = 10 end function KeptX() return kept.x end");
    gd::Vec3 vector(1, 2, 3);
    // The script writes 10 into its own copy and keeps it in a global. The C++ vector stays at 1,
    // and the second call finds the copy still alive with its 10.
    gd::CallScriptFunction("Keep", vector);
    EXPECT_EQ(vector.x, 1.0f);
    EXPECT_EQ(gd::CallScriptFunction<float>("KeptX"), 10.0f);
}

TEST_F(ScriptCall, EveryCallLooksTheFunctionUpAgain)
{
    RunLua("function Version() return 1 end");
    EXPECT_EQ(gd::CallScriptFunction<int>("Version"), 1);
    RunLua("function Version() return 2 end");
    EXPECT_EQ(gd::CallScriptFunction<int>("Version"), 2);
}

TEST_F(ScriptCall, AnObjectWithoutAScriptClassEndsTheCall)
{
    // This type is never registered, so pushing a pointer to it throws inside PushCall, which
    // passes the failure to ArgumentFailed.
    struct SUnbound {
    } unbound;
    RunLua("function Take(object) end");
    ScopedThrowingSink sink;
    try {
        gd::CallScriptFunction("Take", &unbound);
        ADD_FAILURE() << "no fatal error";
    } catch (const FatalErrorRaised& error) {
        EXPECT_EQ(error.exitCode, 1);
        EXPECT_NE(std::string(error.what()).find("\"Take\""), std::string::npos) << error.what();
    }
    // The function was already on the stack when the argument failed, so 0 shows that it was
    // removed too.
    EXPECT_EQ(Top(), 0);
}

}  // namespace
