#pragma once
// Next-hop tables made by the Wayforge program itself: each graph's script becomes "input.lua" in a
// scratch folder, the program runs there, and its "output.lut" is the table.

#include <string>

namespace content {

// The table text of the script, or false with a reason.
bool RunWayforge(const std::string& wayforgePath, const std::string& scratchFolder, const std::string& script,
                 std::string& table, std::string& error);

}  // namespace content
