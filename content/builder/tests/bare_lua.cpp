/*
 * Wraps one Lua state for tests. Run and RunFile execute a chunk, while Number, Text and Boolean
 * go through Evaluate, read the value on top of the stack and clear it again. Finish turns the
 * status into a bool and keeps the last failure's message, which a later success does not erase.
 */
#include "content/builder/tests/bare_lua.h"

namespace content::testing {

CBareLua::CBareLua() : m_state(luaL_newstate())
{
    luaL_openlibs(m_state);
}

CBareLua::~CBareLua()
{
    lua_close(m_state);
}

bool CBareLua::Finish(int status)
{
    if (status != LUA_OK) {
        m_error = lua_tostring(m_state, -1) ? lua_tostring(m_state, -1) : "error";
        lua_settop(m_state, 0);
        return false;
    }
    return true;
}

bool CBareLua::Run(const std::string& text)
{
    return Finish(luaL_dostring(m_state, text.c_str()));
}

bool CBareLua::RunFile(const std::string& path)
{
    return Finish(luaL_dofile(m_state, path.c_str()));
}

bool CBareLua::Evaluate(const std::string& expression)
{
    lua_settop(m_state, 0);
    return Finish(luaL_dostring(m_state, ("return " + expression).c_str()));
}

double CBareLua::Number(const std::string& expression)
{
    const double value = Evaluate(expression) ? lua_tonumber(m_state, -1) : 0.0;
    lua_settop(m_state, 0);
    return value;
}

std::string CBareLua::Text(const std::string& expression)
{
    std::string value;
    // lua_isstring accepts numbers too, so 1 + 1 gives the text 2, while nil or a failure gives an
    // empty string.
    if (Evaluate(expression) && lua_isstring(m_state, -1)) {
        value = lua_tostring(m_state, -1);
    }
    lua_settop(m_state, 0);
    return value;
}

bool CBareLua::Boolean(const std::string& expression)
{
    const bool value = Evaluate(expression) && lua_toboolean(m_state, -1);
    lua_settop(m_state, 0);
    return value;
}

}  // namespace content::testing
