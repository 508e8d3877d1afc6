#pragma once

#include "base/vectors.h"
#include "script/scripting.h"

#include <lua.hpp>
#include <luabind/object.hpp>

#include <string>
#include <type_traits>

// Calls from the program into global script functions, by name, with typed arguments and an
// optional typed result. A call that fails (no such function, a script error, a bound method given
// arguments it does not take) or whose result is not of the wanted type ends the program with the
// error box and exit code 1; the caller never sees a failure.
namespace gd {
namespace script_call {

// Arguments reach the script as a number, a string, a boolean, a copy of a Vec3 that Lua owns, or a
// reference to a program object that Lua does not own (nil for a null pointer).
inline void PushArgument(lua_State* state, int value)
{
    lua_pushinteger(state, value);
}
inline void PushArgument(lua_State* state, double value)
{
    lua_pushnumber(state, value);
}
inline void PushArgument(lua_State* state, bool value)
{
    lua_pushboolean(state, value);
}
inline void PushArgument(lua_State* state, const char* text)
{
    lua_pushstring(state, text);
}
inline void PushArgument(lua_State* state, const std::string& text)
{
    lua_pushlstring(state, text.data(), text.size());
}
inline void PushArgument(lua_State* state, const Vec3& value)
{
    luabind::object(state, value).push(state);
}
template <class Object> void PushArgument(lua_State* state, Object* object)
{
    if (object) {
        luabind::object(state, object).push(state);
    } else {
        lua_pushnil(state);
    }
}

// Results are checked strictly: a number result must be of Lua type number, a boolean of type
// boolean, a Vec3 an object of the script class Vec3.
bool ReadResult(lua_State* state, bool& out);
bool ReadResult(lua_State* state, float& out);
bool ReadResult(lua_State* state, int& out);
bool ReadResult(lua_State* state, unsigned int& out);
bool ReadResult(lua_State* state, Vec3& out);

template <class Result> inline constexpr const char* kResultName = "";
template <> inline constexpr const char* kResultName<bool> = "a boolean";
template <> inline constexpr const char* kResultName<float> = "a number";
template <> inline constexpr const char* kResultName<int> = "a number";
template <> inline constexpr const char* kResultName<unsigned int> = "a number";
template <> inline constexpr const char* kResultName<Vec3> = "a Vec3";

// The host's state for a call; without one there is nothing to call, which ends the program.
lua_State* StateForCall(const char* functionName);

// Pushes the global function and runs it protected; a failure goes to HandleScriptError.
void CallPushed(lua_State* state, int argumentCount, int resultCount);

// An argument that cannot become a script value (a class the state has no script class for).
// The stack goes back to `base` before the program ends.
[[noreturn]] void ArgumentFailed(lua_State* state, int base, const char* functionName, const char* reason);

template <class... Args> void PushCall(lua_State* state, int base, const char* functionName, const Args&... args)
{
    lua_getglobal(state, functionName);
    try {
        (PushArgument(state, args), ...);
    } catch (const std::exception& failure) {
        ArgumentFailed(state, base, functionName, failure.what());
    }
}

}  // namespace script_call

// Calls the global script function `functionName` with the arguments. Result void wants no result;
// bool, float, int, unsigned int and Vec3 want one, which is converted and returned.
template <class Result = void, class... Args> Result CallScriptFunction(const char* functionName, const Args&... args)
{
    constexpr bool kWantsResult = !std::is_void<Result>::value;
    CScripting& scripting = GetScripting();
    lua_State* state = script_call::StateForCall(functionName);
    const int base = lua_gettop(state);
    std::conditional_t<kWantsResult, Result, bool> value{};
    {
        ScriptEntry entry(scripting);
        script_call::PushCall(state, base, functionName, args...);
        script_call::CallPushed(state, sizeof...(Args), kWantsResult ? 1 : 0);
        if constexpr (kWantsResult) {
            if (!script_call::ReadResult(state, value)) {
                HandleScriptCastFailure(state, functionName, script_call::kResultName<Result>);
            }
        }
        lua_settop(state, base);
    }
    scripting.RunPendingReset();
    if constexpr (kWantsResult) {
        return value;
    }
}

// Reads a script global for the configuration: an int or a float from a number or a text that reads
// as a number (an int truncated toward zero), a bool from a boolean only, a text from a string or a
// number. False, with `out` unchanged, for any other value; the stack is left as it was.
bool ReadScriptGlobal(const char* name, int& out);
bool ReadScriptGlobal(const char* name, float& out);
bool ReadScriptGlobal(const char* name, bool& out);
bool ReadScriptGlobal(const char* name, std::string& out);

}  // namespace gd
