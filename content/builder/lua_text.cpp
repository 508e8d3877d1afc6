/*
 * Tries one to nine significant digits and keeps the first text that strtof reads back as the same
 * float.
 */
#include "content/builder/lua_text.h"

#include <cstdio>
#include <cstdlib>

namespace content {

std::string LuaNumber(float value)
{
    char text[32];
    for (int digits = 1; digits <= 9; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(value));
        // Nine digits are enough for any finite float; 0.1f already stops at one, 3072 needs four.
        if (std::strtof(text, nullptr) == value) {
            break;
        }
    }
    return text;
}

}  // namespace content
