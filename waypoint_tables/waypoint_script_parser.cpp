/*
 * Turns script text into the builder's waypoints and edges. Each line is stripped of leading
 * blanks, classified, split and converted in that order, and a declaration takes effect as it is
 * read, so an edge finds only waypoints declared above it. A missing delimiter or an unknown
 * waypoint id costs a warning and reading goes on. Only a read error fails the parse; EndInput is
 * then not reached, and the graph taken before stays in place.
 */
#include "waypoint_tables/script_lines.h"
#include "waypoint_tables/waypoint_table_builder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace waypoint_tables {

namespace {

// In script order: id, x, y, z and w, matching the members of SWaypoint.
constexpr size_t kWaypointValues = 5;
// In script order: id, type, first waypoint id, second waypoint id.
constexpr size_t kEdgeValues = 4;

std::ostream& Warn(std::ostream& diagnostics, const char* inputName, size_t lineNumber)
{
    return diagnostics << "wayforge: " << inputName << " line " << lineNumber << ": ";
}

void WarnUnknownEnd(std::ostream& diagnostics, const char* inputName, size_t lineNumber, int32_t edgeId,
                    int32_t waypointId)
{
    Warn(diagnostics, inputName, lineNumber) << "edge " << edgeId << " names waypoint " << waypointId
                                             << ", which is not declared before it; it leads to waypoint 0 instead\n";
}

}  // namespace

bool CWaypointTableBuilder::ParseInput(std::FILE* input, const char* inputName, std::ostream& diagnostics)
{
    std::string line;
    std::vector<std::string> values;
    size_t lineNumber = 0;
    while (ReadWholeLine(input, line)) {
        // Counted before any line is skipped, so that the numbers in the warnings match the
        // script.
        ++lineNumber;
        const std::string_view text = DropLeadingBlanks(line);
        const EScriptLine kind = ClassifyScriptLine(text);
        if (kind == EScriptLine::End) {
            break;
        }
        if (kind != EScriptLine::Waypoint && kind != EScriptLine::Edge) {
            continue;
        }
        const bool isWaypoint = kind == EScriptLine::Waypoint;
        if (!SplitDeclarationValues(text, isWaypoint ? kWaypointValues : kEdgeValues, values)) {
            Warn(diagnostics, inputName, lineNumber)
                << (isWaypoint ? "waypoint" : "edge") << " declaration lacks its '(' or a delimiter; line skipped\n";
            continue;
        }
        if (isWaypoint) {
            // atof skips the blank that the split leaves after a comma.
            AddWaypoint(SWaypoint{float(std::atof(values[0].c_str())), float(std::atof(values[1].c_str())),
                                  float(std::atof(values[2].c_str())), float(std::atof(values[3].c_str())),
                                  float(std::atof(values[4].c_str()))});
            continue;
        }
        const int32_t id = std::atoi(values[0].c_str());
        const int32_t fromId = std::atoi(values[2].c_str());
        const int32_t toId = std::atoi(values[3].c_str());
        // The edge is stored even when an end is unknown; the result serves only to warn, once for
        // each such end.
        const SEdgeEnds ends = AddEdge(id, std::atoi(values[1].c_str()), fromId, toId);
        if (!ends.fromFound) {
            WarnUnknownEnd(diagnostics, inputName, lineNumber, id, fromId);
        }
        if (!ends.toFound) {
            WarnUnknownEnd(diagnostics, inputName, lineNumber, id, toId);
        }
    }
    // ReadWholeLine returns false both at the end of the input and on a failure, so the stream's
    // error flag has to tell them apart.
    if (std::ferror(input)) {
        diagnostics << "wayforge: cannot read " << inputName << ": " << std::strerror(errno) << '\n';
        return false;
    }
    EndInput();
    return true;
}

}  // namespace waypoint_tables
