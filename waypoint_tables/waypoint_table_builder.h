#pragma once

#include "waypoint_tables/next_hop_search.h"
#include "waypoint_tables/table_cells.h"
#include "waypoint_tables/waypoint_records.h"

#include <cstdint>
#include <cstdio>
#include <ostream>
#include <vector>

namespace waypoint_tables {

// Which ends of an edge named a waypoint declared before it; an end that did not resolves to index 0.
struct SEdgeEnds {
    bool fromFound = false;
    bool toFound = false;
};

// Turns a waypoint script into the next-hop table: entry (i, j) is the first waypoint after i on a
// shortest path from i to j, i on the diagonal, -1 when j cannot be reached from i. Filling the tables,
// the searches (one per source) and formatting the table file are spread over threads by rows; the
// table and its file are the same whatever their number.
class CWaypointTableBuilder {
public:
    // How many threads fill, search and format: 0 (the default) one per core, fewer for a graph too
    // small to keep them busy; any other count exactly that many (at most one per waypoint), 1 doing
    // everything on the calling thread alone.
    void SetSearchThreads(int32_t threads) { m_searchThreads = threads; }

    // Reads the script at inputPath and builds every table. False, with the reason written to
    // diagnostics, when the script cannot be read; warnings about single lines go there too.
    bool Build(const char* inputPath, std::ostream& diagnostics);
    // Writes the table file. False, with the reason written to diagnostics, when it cannot be
    // written completely; no partial file is left behind.
    bool WriteTable(const char* outputPath, std::ostream& diagnostics) const;

    // Reads waypoint and edge declarations up to an "e" line or the end of the input, then ends
    // the input. False when reading fails; inputName only labels the messages.
    bool ParseInput(std::FILE* input, const char* inputName, std::ostream& diagnostics);
    void AddWaypoint(const SWaypoint& waypoint);
    SEdgeEnds AddEdge(int32_t id, int32_t type, int32_t fromId, int32_t toId);
    // Takes the declarations parsed so far as the graph to build.
    void EndInput();
    // Renumbers the waypoints, then builds the edge lengths and the next-hop table.
    void BuildTables();

    void AllocateTables();
    void FreeTables();

    int32_t WaypointCount() const { return m_count; }
    // Row-major by (from, to): -1 where no edge leads, 0 on the diagonal.
    const TTableCells<double>& EdgeLengths() const { return m_edgeLengths; }
    // Row-major by (from, to).
    const TTableCells<int32_t>& NextHops() const { return m_nextHops; }

private:
    size_t Cell(int32_t from, int32_t to) const { return size_t(from) * size_t(m_count) + size_t(to); }
    void RenumberWaypoints();
    void BuildEdgeLengths();
    void BuildNeighbourLists();
    void BuildNextHopTable();
    int32_t WorkerCount() const;

    TTableCells<double> m_edgeLengths;
    TTableCells<int32_t> m_nextHops;
    int32_t m_count = 0;
    std::vector<SWaypoint> m_parsedWaypoints;
    std::vector<SEdge> m_parsedEdges;
    std::vector<SWaypoint> m_builtWaypoints;
    std::vector<SEdge> m_builtEdges;

    SNeighbourLists m_neighbours;
    int32_t m_searchThreads = 0;
};

}  // namespace waypoint_tables
