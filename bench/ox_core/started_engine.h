#pragma once
// The engine started on a driver that accepts every request and draws nothing, for benchmarks of
// the modules that live only while the engine runs.

#include <cstdint>

namespace bench {

// Starts the engine once, with the given resources arena size; false when it does not start.
bool StartEngine(std::int32_t resourcesArenaSize);
void StopEngine();

}  // namespace bench
