#include "script/field_errors.h"

#include <stdexcept>

namespace gd {

std::string ScriptPosition(lua_State* state)
{
    // The bound function and luabind's own dispatch run as C functions: the script is the first level
    // with a line of its own.
    lua_Debug frame{};
    for (int level = 0; lua_getstack(state, level, &frame) != 0; ++level) {
        if (lua_getinfo(state, "Sl", &frame) != 0 && frame.currentline > 0) {
            return std::string(frame.short_src) + ":" + std::to_string(frame.currentline);
        }
    }
    return {};
}

void RaiseFieldError(lua_State* state, const std::string& record, const std::string& field, const std::string& problem)
{
    const std::string position = ScriptPosition(state);
    throw std::runtime_error((position.empty() ? std::string() : position + ": ") + record + "." + field + " " +
                             problem);
}

}  // namespace gd
