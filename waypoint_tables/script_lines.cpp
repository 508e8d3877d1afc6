/*
 * Reads script text a line at a time, judges each line by a few fixed characters and cuts the
 * values out of a declaration's parentheses. The column test fits only a line whose leading blanks
 * are gone, and DropLeadingBlanks returns a view into the caller's text, good only while that text
 * is unchanged.
 */
#include "waypoint_tables/script_lines.h"

namespace waypoint_tables {

namespace {
// Counted from zero: in "world:AddWaypoint" the six characters of "world:" and the three of "Add"
// fill columns 0 to 8.
constexpr size_t kDeclarationKindColumn = 9;
}

bool ReadWholeLine(std::FILE* input, std::string& line)
{
    line.clear();
    int c = std::getc(input);
    // Only an end before the first character means no line; a last line without a line break is
    // still returned.
    if (c == EOF) {
        return false;
    }
    while (c != EOF && c != '\n') {
        line.push_back(char(c));
        c = std::getc(input);
    }
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return true;
}

std::string_view DropLeadingBlanks(std::string_view line)
{
    const size_t start = line.find_first_not_of(" \t");
    return start == std::string_view::npos ? std::string_view() : line.substr(start);
}

EScriptLine ClassifyScriptLine(std::string_view line)
{
    if (line.substr(0, 2) == "--") {
        return EScriptLine::Comment;
    }
    if (!line.empty() && line.front() == 'e') {
        return EScriptLine::End;
    }
    if (line.size() > kDeclarationKindColumn) {
        switch (line[kDeclarationKindColumn]) {
        case 'W':
            return EScriptLine::Waypoint;
        case 'E':
            return EScriptLine::Edge;
        default:
            break;
        }
    }
    return EScriptLine::Other;
}

bool SplitDeclarationValues(std::string_view line, size_t count, std::vector<std::string>& values)
{
    values.clear();
    size_t start = line.find('(');
    for (size_t index = 0; index < count; ++index) {
        if (start == std::string_view::npos) {
            return false;
        }
        // Each delimiter found is also where the next value starts: "(7, 0, 1, 2)" with a count of
        // 4 gives "7", " 0", " 1" and " 2", blanks kept.
        const size_t end = line.find(index + 1 < count ? ',' : ')', start + 1);
        if (end == std::string_view::npos) {
            return false;
        }
        values.emplace_back(line.substr(start + 1, end - start - 1));
        start = end;
    }
    return true;
}

}  // namespace waypoint_tables
