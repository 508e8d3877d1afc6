#pragma once

namespace gd::testing {

// The key-binding file the configuration writes for the default bindings, byte for byte: what the
// shipped "DefaultKeyBindings.lua" holds and what a save of unchanged bindings produces.
inline const char* const kDefaultBindingsText = "function LoadKeys(config)\n"
                                                "\tconfig:SetKey(15, 10)\n"
                                                "\tconfig:SetKey(17, 1)\n"
                                                "\tconfig:SetKey(30, 3)\n"
                                                "\tconfig:SetKey(31, 2)\n"
                                                "\tconfig:SetKey(32, 4)\n"
                                                "\tconfig:SetKey(34, 7)\n"
                                                "\tconfig:SetKey(37, 9)\n"
                                                "\tconfig:SetKey(57, 8)\n"
                                                "end\n"
                                                "function LoadMouse(config)\n"
                                                "\tconfig:SetMouse(0, 5)\n"
                                                "\tconfig:SetMouse(1, 6)\n"
                                                "\tconfig:SetMouseProperties(1, false)\n"
                                                "end\n";

}  // namespace gd::testing
