// Vec3 lengths and normalisation go through the engine's table square roots, so every test of the AI
// runs with the engine started, on the null video back end.

#include "engine/core/engine.h"
#include "engine/d3d9/d3d9_device.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class CStartedEngine : public testing::Environment {
public:
    void SetUp() override
    {
        ::setenv("SKARNHOLM_VIDEO", "null", 1);
        ox::EngineSetDriver(ox::D3D9GetEngineDriver());
        ASSERT_EQ(ox::EngineInit(nullptr, 0, 0x400000), 1);
        ox::EngineOpenParams params{nullptr};
        ASSERT_EQ(ox::EngineOpen(&params), 1);
        ASSERT_EQ(ox::EngineStart(), 1);
    }
    void TearDown() override
    {
        ox::EngineStop();
        ox::EngineClose();
        ox::EngineTerm();
    }
};

testing::Environment* const g_startedEngine = testing::AddGlobalTestEnvironment(new CStartedEngine);

}  // namespace
