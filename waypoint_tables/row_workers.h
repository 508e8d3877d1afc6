#pragma once

// Rows of a table dealt out to threads: each worker takes the next row from a shared counter, so a
// worker that finishes early takes more, and rows never depend on which worker did them.

#include <cstdint>
#include <functional>

namespace waypoint_tables {

// Calls work(worker, row) once for every row in [0, rows) on up to `workers` threads, worker 0 being
// the calling thread; returns when every row is done. When the system gives no more threads, those
// started and the calling thread do the rest.
void ForEachRowOnWorkers(int32_t rows, int32_t workers, const std::function<void(int32_t, int32_t)>& work);

}  // namespace waypoint_tables
