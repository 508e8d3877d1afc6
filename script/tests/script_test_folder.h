#pragma once

#include "base/tests/run_folder.h"
#include "script/script_classes.h"
#include "script/scripting.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <cstddef>
#include <filesystem>
#include <string>

// A run folder that can hold the game's own scripts.
class ScriptTestFolder : public RunFolder {
public:
    // Copies the game's own scripts (content/scripts of the checkout, found in the folder the test
    // started in or the nearest folder above it that has them) into scripts/.
    void CopyGameScripts() const
    {
        for (const auto& entry : std::filesystem::directory_iterator(GameScripts())) {
            std::filesystem::copy_file(entry.path(), Root() / "scripts" / entry.path().filename(),
                                       std::filesystem::copy_options::overwrite_existing);
        }
    }

private:
    std::filesystem::path GameScripts() const
    {
        for (std::filesystem::path folder = Previous(); folder.has_relative_path(); folder = folder.parent_path()) {
            const std::filesystem::path scripts = folder / "content" / "scripts";
            if (std::filesystem::is_directory(scripts)) {
                return scripts;
            }
        }
        throw std::runtime_error("cannot find the game's scripts");
    }
};

// The classes of the script layer alone (the host and the value classes), for tests that run
// without the game's registration.
inline void RegisterScriptLayerClasses(lua_State* state)
{
    luabind::module(state)[gd::DescribeScriptingHost(), gd::DescribeVec3(), gd::DescribeVec2()];
}

// Initialises the host with the script layer's own classes registered.
inline bool InitScriptLayerHost()
{
    gd::GetScripting().SetRegistration(&RegisterScriptLayerClasses);
    return gd::GetScripting().Init();
}

// Runs a chunk of Lua in the host's state; the test fails on a Lua error.
inline void RunLua(const std::string& chunk)
{
    lua_State* state = gd::GetScripting().m_pLuaState;
    if (luaL_dostring(state, chunk.c_str()) != LUA_OK) {
        ADD_FAILURE() << lua_tostring(state, -1);
        lua_pop(state, 1);
    }
}

// A statement, an expression and tostring of the expression afterwards ("error: ..." matches the
// start of the error's text).
struct LuaCase {
    const char* statement;
    const char* expression;
    const char* expected;
};

// Runs the statement protected, then gives tostring of the expression, or the error's text prefixed
// "error: ".
inline std::string EvaluateLua(const std::string& statement, const std::string& expression = "nil")
{
    lua_State* state = gd::GetScripting().m_pLuaState;
    const std::string chunk = "local ok, err = pcall(function() " + statement +
                              " end) if not ok then return 'error: ' .. tostring(err) end return tostring(" +
                              expression + ")";
    if (luaL_dostring(state, chunk.c_str()) != LUA_OK) {
        return "chunk failed";
    }
    std::string result = lua_tostring(state, -1);
    lua_pop(state, 1);
    EXPECT_EQ(lua_gettop(state), 0);
    return result;
}

template <std::size_t Count> void ExpectLuaCases(const LuaCase (&cases)[Count])
{
    for (const LuaCase& c : cases) {
        const std::string result = EvaluateLua(c.statement, c.expression);
        const std::string expected = c.expected;
        if (expected.rfind("error: ", 0) == 0) {
            EXPECT_EQ(result.rfind(expected, 0), 0u) << c.statement << " gave " << result;
        } else {
            EXPECT_EQ(result, expected) << c.statement;
        }
    }
}
