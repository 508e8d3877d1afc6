#pragma once

// One search from a source fills the source's whole row of next hops: a complete search does not
// depend on the destination. The open list is a binary heap ordered by distance, then by when a node
// was first listed: that is the node a front-to-back scan of a plain list picks (the first of equal
// distances wins, and a node listed again keeps the place of its first listing), so the row is the one
// the shortest-path rule gives pair by pair, entry for entry.
//
// A search owns all the state it writes, so searches from different sources run on different threads
// over the same neighbour lists without sharing anything but the table rows they fill, one each.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace waypoint_tables {

// The edges that can be left from each node, in increasing order of the node they lead to: those of
// node i are at start[i] up to start[i + 1].
struct SNeighbourLists {
    std::vector<size_t> start;
    std::vector<int32_t> nodes;
    std::vector<double> lengths;
};

class CNextHopSearch {
public:
    // Distances start here; a path this long or longer counts as no path.
    static constexpr double kNoPath = 1000000.0;

    // Takes all the memory a search over these lists needs, so that searching allocates nothing.
    explicit CNextHopSearch(const SNeighbourLists& neighbours);

    // Fills row[0 .. node count) with the next hops from the source: the source itself on the
    // diagonal, -1 for the nodes the source cannot reach.
    void FillRow(int32_t source, int32_t* row);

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

    void SearchFrom(int32_t source);
    void RelaxNeighbours(int32_t node);
    void ListOpen(int32_t node);

    const SNeighbourLists& m_neighbours;
    std::vector<double> m_distances;
    std::vector<int32_t> m_predecessors;
    // Nodes in the order the search closed them; a node's predecessor is always closed before it.
    std::vector<int32_t> m_closedList;
    // A heap under TakenLater; each edge lists at most one entry, so it never outgrows its reserve.
    std::vector<SOpenEntry> m_openList;
    std::vector<char> m_closed;
    std::vector<uint32_t> m_firstListed;
    uint32_t m_listings = 0;
};

}  // namespace waypoint_tables
