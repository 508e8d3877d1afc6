#include "waypoint_tables/waypoint_table_builder.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <system_error>
#include <thread>

// The next-hop table, one search per source, the sources dealt out to threads. A thread takes the
// next source from a shared counter and fills that source's row alone: the threads share nothing but
// the counter and write disjoint rows, so the table does not depend on which thread searched which
// source, nor on how many there were.

namespace waypoint_tables {

namespace {
// Below this many sources a thread, starting one costs about as much as it saves.
constexpr int32_t kSourcesPerThread = 32;
}  // namespace

int32_t CWaypointTableBuilder::SearchThreadCount() const
{
    int32_t threads = m_searchThreads;
    if (threads <= 0) {
        const int32_t cores = int32_t(std::max(1u, std::thread::hardware_concurrency()));
        threads = std::min(cores, m_count / kSourcesPerThread);
    }
    return std::max(1, std::min(threads, m_count));
}

void CWaypointTableBuilder::BuildNextHopTable()
{
    BuildNeighbourLists();
    // Every search takes its memory here, so that a shortage is thrown on the calling thread.
    const int32_t threads = SearchThreadCount();
    std::vector<CNextHopSearch> searches;
    searches.reserve(size_t(threads));
    for (int32_t thread = 0; thread < threads; ++thread) {
        searches.emplace_back(m_neighbours);
    }
    std::atomic<int32_t> nextSource{0};
    const auto work = [this, &nextSource](CNextHopSearch& search) {
        for (int32_t source = nextSource.fetch_add(1, std::memory_order_relaxed); source < m_count;
             source = nextSource.fetch_add(1, std::memory_order_relaxed)) {
            search.FillRow(source, &m_nextHops[Cell(source, 0)]);
        }
    };
    std::vector<std::thread> workers;
    workers.reserve(size_t(threads - 1));
    try {
        for (size_t thread = 1; thread < searches.size(); ++thread) {
            workers.emplace_back(work, std::ref(searches[thread]));
        }
    } catch (const std::system_error&) {
        // The system has no more threads to give: those started and this one search the rest.
    }
    work(searches.front());
    for (std::thread& worker : workers) {
        worker.join();
    }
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
