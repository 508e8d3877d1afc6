#pragma once

#include "engine/core/memory.h"

namespace ox::testing {

// Starts the engine on a driver that accepts every request, with the stream and image modules open;
// false when a step fails. The memory functions may be null (the C library's).
bool StartImageEngine(const MemoryFunctions* memoryFunctions);
void StopImageEngine();

}  // namespace ox::testing
