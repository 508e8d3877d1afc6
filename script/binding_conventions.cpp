#include "script/binding_conventions.h"

#include "script/field_errors.h"

#include <lua.hpp>

#include <optional>
#include <string>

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

// Lua's name of the value's type, as scripts see it in error messages.
const char* TypeName(const luabind::object& value)
{
    return WithValue(value, [](lua_State* state) { return luaL_typename(state, -1); });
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

std::string ToText(const luabind::object& value, const SPropertyName& name)
{
    const std::optional<std::string> text = WithValue(value, [](lua_State* state) -> std::optional<std::string> {
        if (!lua_isstring(state, -1)) {
            return std::nullopt;
        }
        // lua_tostring would turn a number into a string in place: convert a copy.
        lua_pushvalue(state, -1);
        std::string result(lua_tostring(state, -1));
        lua_pop(state, 1);
        return result;
    });
    if (!text) {
        RaiseFieldError(value.interpreter(), name.record, name.field,
                        std::string("takes a string or a number, not a value of type ") + TypeName(value));
    }
    return *text;
}

void RejectValueClassWrite(const luabind::object& value, const SPropertyName& name)
{
    RaiseFieldError(value.interpreter(), name.record, name.field,
                    std::string("takes an object of its class, not a value of type ") + TypeName(value));
}

}  // namespace gd::binding
