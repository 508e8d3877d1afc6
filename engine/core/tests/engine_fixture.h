#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <set>
#include <vector>

#include "engine/core/device.h"
#include "engine/core/engine.h"
#include "engine/core/engine_instance.h"
#include "engine/core/memory.h"

namespace ox::test {

// A driver that records every request it receives and refuses the ones it is told to.
struct FakeDriver {
    std::vector<std::int32_t> requests;
    std::set<std::int32_t> refused;
    int attachResult = 1;
    int attachCalls = 0;
};

FakeDriver& Driver();

// Memory functions that keep count of live blocks and of the hints they were given, and can fail.
struct MemoryLog {
    std::int64_t live = 0;
    std::vector<MemoryHint> allocHints;
    std::vector<std::size_t> allocSizes;
    bool failAlloc = false;
    bool failRealloc = false;
};

MemoryLog& Memory();
const MemoryFunctions* LoggingMemoryFunctions();

EngineState CurrentState();

// Each test starts with the engine terminated and a fresh fake driver, and leaves it terminated and
// the driver fresh again.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Brings the engine up to the given state with every request accepted.
    void BringUpTo(EngineState state, std::uint32_t flags = 0);

    EngineOpenParams m_params{reinterpret_cast<void*>(0x1234)};
};

}  // namespace ox::test
