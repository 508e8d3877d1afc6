#include "script/binding_conventions.h"

#include <lua.hpp>

#include <cstring>

namespace gd::binding {
namespace {

// Pushes the value for the duration of `read` and pops it again.
template <class Read> auto WithValue(const luabind::object& value, Read read)
{
    lua_State* state = value.interpreter();
    value.push(state);
    const auto result = read(state);
    lua_pop(state, 1);
    return result;
}

}  // namespace

double ToNumber(const luabind::object& value)
{
    return WithValue(value, [](lua_State* state) { return static_cast<double>(lua_tonumber(state, -1)); });
}

bool ToTruth(const luabind::object& value)
{
    return WithValue(value, [](lua_State* state) { return lua_toboolean(state, -1) != 0; });
}

std::string ToText(const luabind::object& value)
{
    return WithValue(value, [](lua_State* state) {
        // lua_tostring would turn a number into a string in place: convert a copy.
        lua_pushvalue(state, -1);
        const char* text = lua_isstring(state, -1) ? lua_tostring(state, -1) : "";
        std::string result(text);
        lua_pop(state, 1);
        return result;
    });
}

}  // namespace gd::binding
