/*
 * Checks from Lua how the two colour classes convert and store their channels: RGBA in single
 * bytes, RGBAFloat as given. Constructors insist on four real numbers, whereas assigning to a
 * channel also converts text.
 */
#include "script/api/tests/game_api_host.h"

#include <gtest/gtest.h>

namespace {

using ColourClasses = GameApiHost;

TEST_F(ColourClasses, RGBAChannelsAreTheLowBytesOfTheirNumbersTruncated)
{
    // Fractions are dropped and the low eight bits kept: 127.9 gives 127, 256 gives 0, -1 gives
    // 255, and 300 gives 300 - 256 = 44. Assigned text that is not a number counts as 0.
    const LuaCase cases[] = {
        {"c = RGBA(255, 256, -1, 127.9)", "c.r .. ',' .. c.g .. ',' .. c.b .. ',' .. c.a", "255,0,255,127"},
        {"c = RGBA(256, -1, 12.9, 0)", "c.r .. ',' .. c.g .. ',' .. c.b .. ',' .. c.a", "0,255,12,0"},
        {"c = RGBA(1, 2, 3, 4); c.g = 300", "c.g", "44"},
        {"c = RGBA(1, 2, 3, 4); c.b = '7.5'", "c.b", "7"},
        {"c = RGBA(1, 2, 3, 4); c.a = 'none'", "c.a", "0"},
    };
    ExpectLuaCases(cases);
}

TEST_F(ColourClasses, RGBAFloatKeepsItsNumbersUnclamped)
{
    const LuaCase cases[] = {
        {"c = RGBAFloat(0.5, 2, -1, 0.25)", "c.r .. ',' .. c.g .. ',' .. c.b .. ',' .. c.a", "0.5,2,-1,0.25"},
        {"c = RGBAFloat(0, 0, 0, 0); c.g = 2", "c.g", "2"},
        {"c = RGBAFloat(0, 0, 0, 0); c.r = '1.5'", "c.r", "1.5"},
    };
    ExpectLuaCases(cases);
}

TEST_F(ColourClasses, ConstructorsTakeExactlyFourNumbers)
{
    // Even '1', which a channel assignment would convert, is refused here, and there is no copy
    // constructor.
    const LuaCase cases[] = {
        {"c = RGBA(1, 2, 3)", "nil", "error: No matching overload found"},
        {"c = RGBA(1, 2, 3, 4, 5)", "nil", "error: No matching overload found"},
        {"c = RGBA('1', 2, 3, 4)", "nil", "error: No matching overload found"},
        {"c = RGBA()", "nil", "error: No matching overload found"},
        {"c = RGBA(RGBA(1, 2, 3, 4))", "nil", "error: No matching overload found"},
        {"c = RGBAFloat(1, 2, 3)", "nil", "error: No matching overload found"},
        {"c = RGBAFloat('1', 2, 3, 4)", "nil", "error: No matching overload found"},
        {"c = RGBAFloat()", "nil", "error: No matching overload found"},
    };
    ExpectLuaCases(cases);
}

}  // namespace
