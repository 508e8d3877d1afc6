#include "waypoint_tables/waypoint_table_builder.h"

#include "waypoint_tables/row_workers.h"

#include <algorithm>
#include <thread>

// The next-hop table, one search per source, the sources dealt out to threads as rows. Each worker
// searches with its own search state and fills the rows it takes alone: the workers write disjoint
// rows, so the table does not depend on which worker searched which source, nor on how many there were.

namespace waypoint_tables {

namespace {
// Below this many rows a thread, starting one costs about as much as it saves.
constexpr int32_t kRowsPerThread = 32;
}  // namespace

int32_t CWaypointTableBuilder::WorkerCount() const
{
    int32_t threads = m_searchThreads;
    if (threads <= 0) {
        const int32_t cores = int32_t(std::max(1u, std::thread::hardware_concurrency()));
        threads = std::min(cores, m_count / kRowsPerThread);
    }
    return std::max(1, std::min(threads, m_count));
}

void CWaypointTableBuilder::BuildNextHopTable()
{
    BuildNeighbourLists();
    // Every search takes its memory here, so that a shortage is thrown on the calling thread.
    const int32_t workers = WorkerCount();
    std::vector<CNextHopSearch> searches;
    searches.reserve(size_t(workers));
    for (int32_t worker = 0; worker < workers; ++worker) {
        searches.emplace_back(m_neighbours);
    }
    ForEachRowOnWorkers(m_count, workers, [this, &searches](int32_t worker, int32_t source) {
        searches[size_t(worker)].FillRow(source, &m_nextHops[Cell(source, 0)]);
    });
}

void CWaypointTableBuilder::BuildNeighbourLists()
{
    m_neighbours.start.assign(size_t(m_count) + 1, 0);
    m_neighbours.nodes.clear();
    m_neighbours.lengths.clear();
    for (int32_t from = 0; from < m_count; ++from) {
        m_neighbours.start[size_t(from)] = m_neighbours.nodes.size();
        for (int32_t to = 0; to < m_count; ++to) {
            const double length = m_edgeLengths[Cell(from, to)];
            if (length > 0.0) {
                m_neighbours.nodes.push_back(to);
                m_neighbours.lengths.push_back(length);
            }
        }
    }
    m_neighbours.start[size_t(m_count)] = m_neighbours.nodes.size();
}

}  // namespace waypoint_tables
