#pragma once
// Numbers in generated Lua text: the shortest form that reads back as the same 32-bit float, so that
// a script and the binary files it describes agree exactly.

#include <string>

namespace content {

std::string LuaNumber(float value);

}  // namespace content
