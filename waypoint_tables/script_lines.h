#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace waypoint_tables {

// Reads one line of any length without its line break; a CR before the LF goes too, so scripts
// saved with either line ending read alike. False at the end of the input or when reading fails.
bool ReadWholeLine(std::FILE* input, std::string& line);

enum class EScriptLine {
    Comment,
    End,
    Waypoint,
    Edge,
    Other,
};

// The line without its leading spaces and tabs.
std::string_view DropLeadingBlanks(std::string_view line);

// Judges a line whose leading blanks are dropped: "--" starts a comment, a leading 'e' (a script's
// "end") ends the input, and otherwise the tenth character tells a waypoint declaration ('W', as in
// world:AddWaypoint...) or an edge declaration ('E') from any other statement.
EScriptLine ClassifyScriptLine(std::string_view line);

// Splits the `count` values of a declaration: the first follows the first '(', each ends at the
// next ',' and the last at the next ')'. False when one of these delimiters is missing.
bool SplitDeclarationValues(std::string_view line, size_t count, std::vector<std::string>& values);

}  // namespace waypoint_tables
