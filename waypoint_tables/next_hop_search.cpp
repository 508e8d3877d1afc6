/*
 * Computes one row of the next-hop table with Dijkstra's algorithm. SearchFrom closes nodes
 * nearest first and records their predecessors, and FillRow turns these into first hops. The
 * working arrays are reset for each search, so one object can serve many sources in turn, but not
 * at once. The neighbour lists are held by reference and must outlive it.
 */
#include "waypoint_tables/next_hop_search.h"

#include <algorithm>
#include <limits>

namespace waypoint_tables {

namespace {
// Cannot clash with a real listing number, since a node takes at most one.
constexpr uint32_t kNotListed = std::numeric_limits<uint32_t>::max();
}

CNextHopSearch::CNextHopSearch(const SNeighbourLists& neighbours) : m_neighbours(neighbours)
{
    // The offsets have one entry more than there are nodes; the test for empty keeps 0 - 1 from
    // wrapping.
    const size_t count = neighbours.start.empty() ? 0 : neighbours.start.size() - 1;
    m_distances.resize(count);
    m_predecessors.resize(count);
    m_closedList.reserve(count);
    // One entry for each edge, plus one for the source.
    m_openList.reserve(neighbours.nodes.size() + 1);
    m_closed.resize(count);
    m_firstListed.resize(count);
}

void CNextHopSearch::FillRow(int32_t source, int32_t* row)
{
    SearchFrom(source);
    std::fill(row, row + m_distances.size(), -1);
    row[source] = source;
    // Closing order puts every predecessor before its successors, so each first hop is known by
    // the time a node needs it. Nodes never closed were never reached and keep -1.
    for (size_t order = 1; order < m_closedList.size(); ++order) {
        const int32_t node = m_closedList[order];
        const int32_t predecessor = m_predecessors[size_t(node)];
        // With a chain 0, 1, 2 searched from 0, row[1] is 1 and row[2] copies it.
        row[node] = predecessor == source ? node : row[predecessor];
    }
}

void CNextHopSearch::SearchFrom(int32_t source)
{
    std::fill(m_distances.begin(), m_distances.end(), kNoPath);
    std::fill(m_predecessors.begin(), m_predecessors.end(), -1);
    std::fill(m_closed.begin(), m_closed.end(), 0);
    std::fill(m_firstListed.begin(), m_firstListed.end(), kNotListed);
    m_listings = 0;
    m_closedList.clear();
    m_openList.clear();

    m_distances[size_t(source)] = 0.0;
    ListOpen(source);
    while (!m_openList.empty()) {
        std::pop_heap(m_openList.begin(), m_openList.end(), TakenLater());
        const SOpenEntry entry = m_openList.back();
        m_openList.pop_back();
        // Entries left behind by a later, shorter distance are stale.
        if (m_closed[size_t(entry.node)] || entry.distance != m_distances[size_t(entry.node)]) {
            continue;
        }
        m_closed[size_t(entry.node)] = 1;
        m_closedList.push_back(entry.node);
        RelaxNeighbours(entry.node);
    }
}

void CNextHopSearch::RelaxNeighbours(int32_t node)
{
    const double base = m_distances[size_t(node)];
    const size_t end = m_neighbours.start[size_t(node) + 1];
    for (size_t edge = m_neighbours.start[size_t(node)]; edge < end; ++edge) {
        const int32_t next = m_neighbours.nodes[edge];
        if (m_closed[size_t(next)]) {
            continue;
        }
        const double distance = base + m_neighbours.lengths[edge];
        // Strictly shorter: on a tie the predecessor found first stays. Paths of kNoPath or longer
        // fail here too, so their nodes are not listed.
        if (distance < m_distances[size_t(next)]) {
            m_distances[size_t(next)] = distance;
            m_predecessors[size_t(next)] = node;
            ListOpen(next);
        }
    }
}

// The caller must set the distance first, as the entry copies it. Relisting adds a second entry
// under the old number, and SearchFrom drops the outdated one.
void CNextHopSearch::ListOpen(int32_t node)
{
    uint32_t& firstListed = m_firstListed[size_t(node)];
    if (firstListed == kNotListed) {
        firstListed = m_listings++;
    }
    m_openList.push_back(SOpenEntry{m_distances[size_t(node)], firstListed, node});
    std::push_heap(m_openList.begin(), m_openList.end(), TakenLater());
}

}  // namespace waypoint_tables
