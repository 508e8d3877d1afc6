/*
 * Carries a waypoint graph from its declarations to the finished tables. Declarations gather in
 * the parsed lists; EndInput copies them to the built lists and sets the count that sizes and
 * indexes both tables, so it has to come before BuildTables. There the order is fixed: allocation
 * fills both tables with -1, the edge lengths overwrite the linked cells and the diagonal, and the
 * next-hop step reads those lengths. Build runs the whole chain from a path and leaves the tables
 * alone when parsing fails.
 */
#include "waypoint_tables/waypoint_table_builder.h"

#include "waypoint_tables/row_workers.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

namespace waypoint_tables {

namespace {

// Copies the first waypoint declared with the id into `end`, its id replaced by its index. An id
// that names none resolves to index 0, as the game resolves its own lists.
bool ResolveEdgeEnd(const std::vector<SWaypoint>& waypoints, int32_t waypointId, SWaypoint& end)
{
    // Waypoint ids are stored as float, so the id sought is rounded the same way before comparing:
    // 16777217 becomes 16777216.
    const float key = float(waypointId);
    for (size_t index = 0; index < waypoints.size(); ++index) {
        if (waypoints[index].id == key) {
            end = waypoints[index];
            end.id = float(index);
            return true;
        }
    }
    // With no waypoint declared yet the copy is all zeros. If none follows either,
    // BuildEdgeLengths drops the edge, since index 0 is not below a count of 0.
    end = waypoints.empty() ? SWaypoint{} : waypoints.front();
    end.id = 0.0f;
    return false;
}

}  // namespace

bool CWaypointTableBuilder::Build(const char* inputPath, std::ostream& diagnostics)
{
    std::FILE* input = std::fopen(inputPath, "r");
    if (!input) {
        diagnostics << "wayforge: cannot open " << inputPath << ": " << std::strerror(errno) << '\n';
        return false;
    }
    const bool parsed = ParseInput(input, inputPath, diagnostics);
    std::fclose(input);
    if (!parsed) {
        return false;
    }
    BuildTables();
    return true;
}

void CWaypointTableBuilder::AddWaypoint(const SWaypoint& waypoint)
{
    m_parsedWaypoints.push_back(waypoint);
}

SEdgeEnds CWaypointTableBuilder::AddEdge(int32_t id, int32_t type, int32_t fromId, int32_t toId)
{
    SEdge edge;
    edge.id = id;
    edge.type = type;
    SEdgeEnds ends;
    ends.fromFound = ResolveEdgeEnd(m_parsedWaypoints, fromId, edge.from);
    ends.toFound = ResolveEdgeEnd(m_parsedWaypoints, toId, edge.to);
    m_parsedEdges.push_back(edge);
    return ends;
}

void CWaypointTableBuilder::EndInput()
{
    // Copied rather than moved: the parsed lists are kept, so a later EndInput takes the earlier
    // declarations again together with any new ones.
    m_builtWaypoints = m_parsedWaypoints;
    m_builtEdges = m_parsedEdges;
    m_count = int32_t(m_builtWaypoints.size());
}

void CWaypointTableBuilder::BuildTables()
{
    RenumberWaypoints();
    AllocateTables();
    BuildEdgeLengths();
    BuildNextHopTable();
}

void CWaypointTableBuilder::AllocateTables()
{
    // The old storage goes first, so that old and new tables are never held together. It also
    // leaves the vectors empty, so the resize below writes no cell and the fill on the workers is
    // the first write.
    FreeTables();
    const size_t n = size_t(m_count);
    m_edgeLengths.resize(n * n);
    m_nextHops.resize(n * n);
    ForEachRowOnWorkers(m_count, WorkerCount(), [this, n](int32_t, int32_t row) {
        std::fill_n(&m_edgeLengths[Cell(row, 0)], n, -1.0);
        std::fill_n(&m_nextHops[Cell(row, 0)], n, -1);
    });
}

void CWaypointTableBuilder::FreeTables()
{
    // Swapping with an empty temporary gives the memory back; clear() would keep the capacity.
    TTableCells<double>().swap(m_edgeLengths);
    TTableCells<int32_t>().swap(m_nextHops);
}

void CWaypointTableBuilder::RenumberWaypoints()
{
    for (size_t index = 0; index < m_builtWaypoints.size(); ++index) {
        m_builtWaypoints[index].id = float(index);
    }
}

void CWaypointTableBuilder::BuildEdgeLengths()
{
    for (const SEdge& edge : m_builtEdges) {
        const int32_t from = int32_t(edge.from.id);
        const int32_t to = int32_t(edge.to.id);
        // Only an input that declares no waypoint at all leaves an edge pointing past the list.
        if (from >= m_count || to >= m_count) {
            continue;
        }
        const SWaypoint& a = m_builtWaypoints[size_t(from)];
        const SWaypoint& b = m_builtWaypoints[size_t(to)];
        // The differences are kept in float and only the squares and their sum are double.
        // Widening earlier would change some lengths, and with them which paths tie.
        const float dx = a.x - b.x;
        const float dy = a.y - b.y;
        const float dz = a.z - b.z;
        const double length = std::sqrt(double(dx) * dx + double(dy) * dy + double(dz) * dz);
        if (edge.type == kEdgeBothWays || edge.type == kEdgeFirstToSecond) {
            // A later edge for the same direction overwrites an earlier one. Two waypoints at the
            // same place give 0, which BuildNeighbourLists does not take as a link.
            m_edgeLengths[Cell(from, to)] = length;
        }
        if (edge.type == kEdgeBothWays || edge.type == kEdgeSecondToFirst) {
            m_edgeLengths[Cell(to, from)] = length;
        }
    }
    for (int32_t i = 0; i < m_count; ++i) {
        m_edgeLengths[Cell(i, i)] = 0.0;
    }
}

}  // namespace waypoint_tables
