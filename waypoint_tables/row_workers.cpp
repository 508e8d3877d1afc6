/*
 * Deals row numbers out to threads through one shared counter. The calling thread works as worker
 * 0 beside the threads it starts and joins them before returning, which is what lets them borrow
 * its locals by reference.
 */
#include "waypoint_tables/row_workers.h"

#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

namespace waypoint_tables {

void ForEachRowOnWorkers(int32_t rows, int32_t workers, const std::function<void(int32_t, int32_t)>& work)
{
    std::atomic<int32_t> nextRow{0};
    const auto takeRows = [rows, &nextRow, &work](int32_t worker) {
        // Relaxed order is enough: fetch_add alone keeps the rows distinct, and the joins below
        // make the workers' results visible to the caller.
        for (int32_t row = nextRow.fetch_add(1, std::memory_order_relaxed); row < rows;
             row = nextRow.fetch_add(1, std::memory_order_relaxed)) {
            work(worker, row);
        }
    };
    std::vector<std::thread> threads;
    if (workers > 1) {
        threads.reserve(size_t(workers - 1));
    }
    try {
        for (int32_t worker = 1; worker < workers; ++worker) {
            threads.emplace_back(takeRows, worker);
        }
    } catch (const std::system_error&) {
        // The system has no more threads to give.
    }
    takeRows(0);
    for (std::thread& thread : threads) {
        thread.join();
    }
}

}  // namespace waypoint_tables
