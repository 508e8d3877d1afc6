#pragma once

#include <lua.hpp>

#include <string>

// A script error about one field of a record, raised by a bound function while a script runs. Its text
// names where the script is, the record and the field ("./scripts/LoadEffects.lua:63: GibInfo.mass is
// ..."), so that the author of a definition script finds the line whatever script function the program
// called. It is thrown as std::runtime_error, which luabind raises in Lua.
namespace gd {

// "<file>:<line>" of the innermost script function running in the state; empty when none runs.
std::string ScriptPosition(lua_State* state);

// Throws "<position>: <record>.<field> <problem>".
[[noreturn]] void RaiseFieldError(lua_State* state, const std::string& record, const std::string& field,
                                  const std::string& problem);

}  // namespace gd
