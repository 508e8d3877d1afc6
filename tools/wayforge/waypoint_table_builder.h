#pragma once

#include "tools/wayforge/waypoint_records.h"

#include <cstdint>
#include <cstdio>
#include <ostream>
#include <queue>
#include <vector>

namespace wayforge {

// The tool reads and writes these in its working directory.
constexpr const char* kInputFileName = "input.lua";
constexpr const char* kOutputFileName = "output.lut";

// Which ends of an edge named a waypoint declared before it; an end that did not resolves to index 0.
struct SEdgeEnds {
    bool fromFound = false;
    bool toFound = false;
};

// Turns a waypoint script into the next-hop table: entry (i, j) is the first waypoint after i on a
// shortest path from i to j, i on the diagonal, -1 when j cannot be reached from i.
class CWaypointTableBuilder {
public:
    // Distances start here; a path this long or longer counts as no path.
    static constexpr double kNoPath = 1000000.0;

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
    const std::vector<double>& EdgeLengths() const { return m_edgeLengths; }
    // Row-major by (from, to).
    const std::vector<int32_t>& NextHops() const { return m_nextHops; }

private:
    // An entry of the open list: a node is taken in order of distance, then of its first listing.
    struct SOpenEntry {
        double distance;
        uint32_t firstListed;
        int32_t node;
    };
    struct TakenLater {
        bool operator()(const SOpenEntry& a, const SOpenEntry& b) const
        {
            return a.distance != b.distance ? a.distance > b.distance : a.firstListed > b.firstListed;
        }
    };
    using OpenList = std::priority_queue<SOpenEntry, std::vector<SOpenEntry>, TakenLater>;

    size_t Cell(int32_t from, int32_t to) const { return size_t(from) * size_t(m_count) + size_t(to); }
    void RenumberWaypoints();
    void BuildEdgeLengths();
    void BuildNeighbourLists();
    void BuildNextHopTable();
    // One search from the source fills the source's whole row of next hops.
    void FindNextHops(int32_t source);
    void SearchFrom(int32_t source);
    void RelaxNeighbours(int32_t node);
    void ListOpen(int32_t node);

    std::vector<double> m_distances;
    std::vector<double> m_edgeLengths;
    std::vector<int32_t> m_predecessors;
    std::vector<int32_t> m_nextHops;
    // Nodes in the order the search closed them; a node's predecessor is always closed before it.
    std::vector<int32_t> m_closedList;
    OpenList m_openList;
    int32_t m_count = 0;
    std::vector<SWaypoint> m_parsedWaypoints;
    std::vector<SEdge> m_parsedEdges;
    std::vector<SWaypoint> m_builtWaypoints;
    std::vector<SEdge> m_builtEdges;

    // Search state beside the tables: closed flags, the listing order, and the edges that can be
    // left from each node in increasing order of the node they lead to (start offsets per node).
    std::vector<char> m_closed;
    std::vector<uint32_t> m_firstListed;
    uint32_t m_listings = 0;
    std::vector<size_t> m_neighbourStart;
    std::vector<int32_t> m_neighbours;
    std::vector<double> m_neighbourLengths;
};

}  // namespace wayforge
