/*
 * Moves values and failures between C++ and the host's Lua state. The script_call helpers serve a
 * call in progress: they find the state, run the pushed function and convert what is on top of the
 * stack. ReadScriptGlobal fetches a global by name instead. Every converter returns false and
 * leaves out untouched when the value does not fit.
 */
#include "script/script_call.h"

#include "base/number_coercion.h"
#include "skel/shell_report.h"

#include <boost/optional.hpp>

namespace gd {
namespace script_call {

// The ReadResult overloads read the top of the stack without popping it, so removing the result is
// left to the caller.
bool ReadResult(lua_State* state, bool& out)
{
    if (lua_type(state, -1) != LUA_TBOOLEAN) {
        return false;
    }
    out = lua_toboolean(state, -1) != 0;
    return true;
}

bool ReadResult(lua_State* state, float& out)
{
    // Tests the exact type, so the string "2.5" is refused here, although ReadScriptGlobal accepts
    // it.
    if (lua_type(state, -1) != LUA_TNUMBER) {
        return false;
    }
    out = static_cast<float>(lua_tonumber(state, -1));
    return true;
}

bool ReadResult(lua_State* state, int& out)
{
    if (lua_type(state, -1) != LUA_TNUMBER) {
        return false;
    }
    out = TruncateToLowBits<int>(lua_tonumber(state, -1));
    return true;
}

bool ReadResult(lua_State* state, unsigned int& out)
{
    if (lua_type(state, -1) != LUA_TNUMBER) {
        return false;
    }
    out = TruncateToLowBits<unsigned int>(lua_tonumber(state, -1));
    return true;
}

bool ReadResult(lua_State* state, Vec3& out)
{
    // nil is no object to copy from, whatever the class matcher would make of it.
    if (lua_type(state, -1) != LUA_TUSERDATA) {
        return false;
    }
    const boost::optional<Vec3> value =
        luabind::object_cast_nothrow<Vec3>(luabind::object(luabind::from_stack(state, -1)));
    // Empty when the userdata holds an object of another class.
    if (!value) {
        return false;
    }
    out = *value;
    return true;
}

lua_State* StateForCall(const char* functionName)
{
    lua_State* state = GetScripting().m_pLuaState;
    if (!state) {
        const std::string text = std::string("The script function \"") + functionName +
                                 "\" was called before the scripting system was initialised.";
        ShellFatalError(text.c_str(), 1);
    }
    return state;
}

void CallPushed(lua_State* state, int argumentCount, int resultCount)
{
    // Expects the function below its arguments on the stack. lua_pcall removes both; on failure it
    // leaves a single error message instead of the results, and HandleScriptError finds it on top.
    if (lua_pcall(state, argumentCount, resultCount, 0) != LUA_OK) {
        HandleScriptError(state);
    }
}

void ArgumentFailed(lua_State* state, int base, const char* functionName, const char* reason)
{
    // Drops everything pushed above base, so a half-built call does not stay on the stack.
    lua_settop(state, base);
    const std::string text =
        std::string("The script function \"") + functionName + "\" cannot be given its arguments: " + reason;
    ShellFatalError(text.c_str(), 1);
}

}  // namespace script_call

namespace {

// Pushes the global, lets `read` convert it, and pops it again whatever the outcome.
template <class Read> bool WithGlobal(const char* name, Read read)
{
    lua_State* state = GetScripting().m_pLuaState;
    if (!state) {
        return false;
    }
    // An unset global arrives as nil, which the converters below refuse. The single pop is enough
    // only if `read` leaves the stack height as it found it.
    lua_getglobal(state, name);
    const bool converted = read(state);
    lua_pop(state, 1);
    return converted;
}

}  // namespace

bool ReadScriptGlobal(const char* name, int& out)
{
    return WithGlobal(name, [&out](lua_State* state) {
        // Also true for a string that reads as a number: "12" gives 12.
        if (!lua_isnumber(state, -1)) {
            return false;
        }
        out = TruncateToLowBits<int>(lua_tonumber(state, -1));
        return true;
    });
}

bool ReadScriptGlobal(const char* name, float& out)
{
    return WithGlobal(name, [&out](lua_State* state) {
        if (!lua_isnumber(state, -1)) {
            return false;
        }
        out = static_cast<float>(lua_tonumber(state, -1));
        return true;
    });
}

bool ReadScriptGlobal(const char* name, bool& out)
{
    return WithGlobal(name, [&out](lua_State* state) {
        // No truth conversion: 0 or nil makes the read fail instead of giving true or false.
        if (lua_type(state, -1) != LUA_TBOOLEAN) {
            return false;
        }
        out = lua_toboolean(state, -1) != 0;
        return true;
    });
}

bool ReadScriptGlobal(const char* name, std::string& out)
{
    return WithGlobal(name, [&out](lua_State* state) {
        if (!lua_isstring(state, -1)) {
            return false;
        }
        size_t length = 0;
        // Turns a number into a string in place, but only in the pushed copy; the global stays a
        // number. The text is copied before WithGlobal pops the value that owns it, and the
        // explicit length keeps embedded zero bytes.
        const char* text = lua_tolstring(state, -1, &length);
        out.assign(text, length);
        return true;
    });
}

}  // namespace gd
