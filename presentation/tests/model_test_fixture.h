#pragma once
// Models on the engine over the null device, with the world, user-data, material-effects and particle plug-ins
// attached as the game attaches them, in a run folder of their own served as the current folder, and an engine world
// handed to the model manager as the level's world is. The manager's sets, and the managers made on first
// use, are released before the engine stops.

#include "engine/core/bounding_box.h"
#include "engine/toolkits/tests/served_temp_folder.h"
#include "engine/world/material_effects.h"
#include "engine/world/particle.h"
#include "engine/world/particle_batch.h"
#include "engine/world/tests/world_fixture.h"
#include "engine/world/user_data.h"
#include "engine/world/world.h"
#include "presentation/models/model_manager.h"
#include "presentation/tests/model_test_files.h"
#include "presentation/tests/process_wide_managers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace gd {

class ModelTest : public ox::test::WorldTest {
protected:
    void RegisterPlugins() override
    {
        ASSERT_EQ(ox::UserDataPluginAttach(), 1);
        ASSERT_TRUE(ox::MaterialEffectsPluginAttach());
        ASSERT_EQ(ox::ParticleBatchPluginAttach(), 1);
        ASSERT_EQ(ox::ParticlePluginAttach(), 1);
    }

    void SetUp() override
    {
        WorldTest::SetUp();
        ASSERT_TRUE(m_served.Open("models", "models", 8));
        m_previousFolder = std::filesystem::current_path();
        std::filesystem::current_path(m_served.Path());
        const ox::BoundingBox box{{1000.0f, 1000.0f, 1000.0f}, {-1000.0f, -1000.0f, -1000.0f}};
        m_world = ox::WorldCreate(&box);
        ASSERT_NE(m_world, nullptr);
        GetModelManager().SetEngineWorld(m_world);
    }

    void TearDown() override
    {
        DeleteProcessWideManagers();
        GetModelManager().ReleaseAll();
        GetModelManager().SetEngineWorld(nullptr);
        if (m_world) {
            ox::WorldDestroy(m_world);
        }
        std::filesystem::current_path(m_previousFolder);
        m_served.Close();
        WorldTest::TearDown();
    }

    static void Write(const std::string& path, const std::vector<test_models::SPart>& parts)
    {
        ASSERT_TRUE(test_models::WriteModelFile(path, parts)) << path;
    }

    std::int32_t GroupsInWorld() const { return m_world->groupCount; }

    ox::World* m_world = nullptr;
    ox::testing::ServedTempFolder m_served;
    std::filesystem::path m_previousFolder;
};

}  // namespace gd
