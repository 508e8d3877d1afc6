#include "tools/wayforge/waypoint_table_builder.h"

#include <algorithm>
#include <limits>

// The next-hop table by one search per source. A complete search from a source does not depend on
// the destination, so it yields the source's whole row at once. The open list is a priority queue
// ordered by distance, then by when a node was first listed: that is the node a front-to-back scan
// of a plain list picks (the first of equal distances wins, and a node listed again keeps the place
// of its first listing), so the table is the same, entry for entry.

namespace wayforge {

namespace {
constexpr uint32_t kNotListed = std::numeric_limits<uint32_t>::max();
}

void CWaypointTableBuilder::BuildNextHopTable()
{
    BuildNeighbourLists();
    const size_t n = size_t(m_count);
    m_closed.assign(n, 0);
    m_firstListed.assign(n, kNotListed);
    m_closedList.reserve(n);
    for (int32_t source = 0; source < m_count; ++source) {
        FindNextHops(source);
    }
}

void CWaypointTableBuilder::BuildNeighbourLists()
{
    m_neighbourStart.assign(size_t(m_count) + 1, 0);
    m_neighbours.clear();
    m_neighbourLengths.clear();
    for (int32_t from = 0; from < m_count; ++from) {
        m_neighbourStart[size_t(from)] = m_neighbours.size();
        for (int32_t to = 0; to < m_count; ++to) {
            const double length = m_edgeLengths[Cell(from, to)];
            if (length > 0.0) {
                m_neighbours.push_back(to);
                m_neighbourLengths.push_back(length);
            }
        }
    }
    m_neighbourStart[size_t(m_count)] = m_neighbours.size();
}

void CWaypointTableBuilder::FindNextHops(int32_t source)
{
    SearchFrom(source);
    int32_t* row = &m_nextHops[Cell(source, 0)];
    row[source] = source;
    // Closing order puts every predecessor before its successors, so each first hop is known by
    // the time a node needs it. Nodes never closed were never reached and keep -1.
    for (size_t order = 1; order < m_closedList.size(); ++order) {
        const int32_t node = m_closedList[order];
        const int32_t predecessor = m_predecessors[size_t(node)];
        row[node] = predecessor == source ? node : row[predecessor];
    }
}

void CWaypointTableBuilder::SearchFrom(int32_t source)
{
    std::fill(m_distances.begin(), m_distances.end(), kNoPath);
    std::fill(m_predecessors.begin(), m_predecessors.end(), -1);
    std::fill(m_closed.begin(), m_closed.end(), 0);
    std::fill(m_firstListed.begin(), m_firstListed.end(), kNotListed);
    m_listings = 0;
    m_closedList.clear();

    m_distances[size_t(source)] = 0.0;
    ListOpen(source);
    while (!m_openList.empty()) {
        const SOpenEntry entry = m_openList.top();
        m_openList.pop();
        // Entries left behind by a later, shorter distance are stale.
        if (m_closed[size_t(entry.node)] || entry.distance != m_distances[size_t(entry.node)]) {
            continue;
        }
        m_closed[size_t(entry.node)] = 1;
        m_closedList.push_back(entry.node);
        RelaxNeighbours(entry.node);
    }
}

void CWaypointTableBuilder::RelaxNeighbours(int32_t node)
{
    const double base = m_distances[size_t(node)];
    for (size_t edge = m_neighbourStart[size_t(node)]; edge < m_neighbourStart[size_t(node) + 1]; ++edge) {
        const int32_t next = m_neighbours[edge];
        if (m_closed[size_t(next)]) {
            continue;
        }
        const double distance = base + m_neighbourLengths[edge];
        if (distance < m_distances[size_t(next)]) {
            m_distances[size_t(next)] = distance;
            m_predecessors[size_t(next)] = node;
            ListOpen(next);
        }
    }
}

void CWaypointTableBuilder::ListOpen(int32_t node)
{
    uint32_t& firstListed = m_firstListed[size_t(node)];
    if (firstListed == kNotListed) {
        firstListed = m_listings++;
    }
    m_openList.push(SOpenEntry{m_distances[size_t(node)], firstListed, node});
}

}  // namespace wayforge
