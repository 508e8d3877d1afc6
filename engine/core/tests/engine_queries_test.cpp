/*
 * Checks what the engine's query calls answer when the driver refuses them and when the engine is
 * not open yet. The fake driver has no case for these requests, so the answers come from the
 * engine itself.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "engine/core/engine.h"
#include "engine/core/error.h"
#include "engine_fixture.h"

namespace ox::test {
namespace {

using EngineQueriesTest = EngineTest;

TEST_F(EngineQueriesTest, DriverWithoutSubSystemsStillYieldsTheOneRenderingSubSystem)
{
    BringUpTo(kEngineStateStarted);
    SubSystemInfo info{};
    EXPECT_EQ(EngineGetNumSubSystems(), 1);
    EXPECT_EQ(EngineGetSubSystemInfo(&info, 0), &info);
    EXPECT_STREQ(info.name, "Only rendering sub system");
    EXPECT_EQ(EngineGetCurrentSubSystem(), 0);
    EXPECT_EQ(EngineSetSubSystem(0), 1);
    // The driver is asked each time, even though it refuses; only then does the engine fall back
    // to a single sub-system with index 0, which is why selecting 0 succeeds and selecting 1
    // fails.
    EXPECT_EQ(Driver().requests, (std::vector<std::int32_t>{13, 14, 15, 16}));
    EXPECT_EQ(EngineSetSubSystem(1), 0);
    EngineError error{};
    ErrorGet(&error);
    EXPECT_EQ(error.pluginId, kPluginIdCore);
    EXPECT_EQ(error.code, kErrorDeviceRequestRefused);
    EXPECT_EQ(EngineGetSubSystemInfo(&info, 1), nullptr);
}

TEST_F(EngineQueriesTest, RefusedVideoQueriesAnswerFailureValues)
{
    BringUpTo(kEngineStateOpened);
    VideoMode mode{};
    EXPECT_EQ(EngineGetNumVideoModes(), -1);
    EXPECT_EQ(EngineGetVideoModeInfo(&mode, 0), nullptr);
    EXPECT_EQ(EngineGetCurrentVideoMode(), -1);
    EXPECT_EQ(EngineSetVideoMode(0), 0);
    EXPECT_EQ(EngineGetTextureMemorySize(), -1);
    EXPECT_EQ(EngineGetMaxTextureSize(), -1);
    EXPECT_EQ(EngineSetFocus(1), 0);
    // One request per call, in call order. Counts, sizes and the current mode fail with -1, so
    // failure cannot be confused with mode 0.
    EXPECT_EQ(Driver().requests, (std::vector<std::int32_t>{5, 6, 10, 7, 12, 19, 8}));
}

TEST_F(EngineQueriesTest, QueriesBeforeOpenReachNoDriver)
{
    BringUpTo(kEngineStateInitialised);
    SubSystemInfo info{};
    // Before the open there is no fallback sub-system: the count is 0, not 1.
    EXPECT_EQ(EngineGetNumSubSystems(), 0);
    EXPECT_EQ(EngineGetSubSystemInfo(&info, 0), nullptr);
    EXPECT_EQ(EngineGetNumVideoModes(), -1);
    EXPECT_EQ(EngineSetVideoMode(0), 0);
    EXPECT_TRUE(Driver().requests.empty());
}

}  // namespace
}  // namespace ox::test
