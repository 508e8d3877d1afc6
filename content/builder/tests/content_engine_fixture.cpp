/*
 * Brings the engine up around the generated folder before a test and takes it down afterwards.
 * SetUp makes that folder current, serves it as the engine's default file system, then starts the
 * texture manager and joins the model manager to an empty world. TearDown releases the models
 * first, while the textures and that world still exist, and closes the files after both. It checks
 * its pointer, flag and path because it also runs when an assertion has ended SetUp early.
 */
#include "content/builder/tests/content_engine_fixture.h"

#include "content/builder/tests/generated_content.h"
#include "engine/core/image_gamma.h"
#include "engine/core/texture.h"
#include "engine/toolkits/file_system_manager.h"
#include "engine/toolkits/image_file_readers.h"
#include "engine/toolkits/posix_file_system.h"
#include "engine/world/material_effects.h"
#include "engine/world/normal_map.h"
#include "engine/world/user_data.h"
#include "engine/world/world.h"
#include "presentation/models/model_manager.h"
#include "presentation/textures/texture_manager.h"
#include "world/level_world_plugin.h"

namespace content::testing {

namespace {

// The game's search folders, in its order, and the gib manager's.
constexpr const char* kTextureFolders[] = {
    "data/textures/",          "data/textures/clutter/",
    "data/textures/effects/",  "data/textures/hud/",
    "data/textures/vehicles/", "data/textures/environment/",
    "data/textures/weapons/",  "data/textures/buildings/",
    "data/textures/skybox/",   "data/ui/",
    "data/ui/font/",           "data/textures/gibs/",
};

}  // namespace

void ContentEngineTest::RegisterPlugins()
{
    ASSERT_EQ(ox::UserDataPluginAttach(), 1);
    ASSERT_TRUE(ox::NormalMapPluginAttach());
    ASSERT_TRUE(ox::MaterialEffectsPluginAttach());
    ASSERT_TRUE(gd::RegisterLevelWorldPlugin());
}

void ContentEngineTest::SetUp()
{
    const std::string& folder = GeneratedFolder();
    ASSERT_FALSE(folder.empty());
    WorldSceneTest::SetUp();
    m_sink = std::make_unique<win32::testing::ScopedThrowingSink>();
    // Kept before the change so that TearDown can go back; the texture search folders are relative
    // paths and need the generated folder as the current one.
    m_previousFolder = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    ox::FileSystemManagerOpen(-1);
    // Set right after the opening, so that the manager is closed even if one of the next
    // assertions fails.
    m_bFilesOpen = true;
    ox::FileSystem* served = ox::PosixFileSystemCreate(8, folder.c_str(), "content");
    ASSERT_NE(served, nullptr);
    ASSERT_EQ(ox::FileSystemManagerRegister(served), 1);
    ox::FileSystemManagerSetDefault(served);
    ASSERT_TRUE(ox::ImageRegisterFileReaders());
    ox::ImageSetGamma(1.0F);
    ox::TextureSetAutoMipmapping(1);
    ox::TextureSetMipmapping(1);
    gd::GetTextureManager().Startup();
    for (const char* textureFolder : kTextureFolders) {
        gd::GetTextureManager().AddSearchPath(textureFolder);
    }
    // The upper corner comes first, then the lower one.
    const ox::BoundingBox box{{4000.0f, 1000.0f, 4000.0f}, {-1000.0f, -1000.0f, -1000.0f}};
    m_pModelWorld = ox::WorldCreate(&box);
    ASSERT_NE(m_pModelWorld, nullptr);
    gd::GetModelManager().SetEngineWorld(m_pModelWorld);
}

void ContentEngineTest::TearDown()
{
    gd::GetModelManager().ReleaseAll();
    gd::GetModelManager().SetEngineWorld(nullptr);
    if (m_pModelWorld) {
        ox::WorldDestroy(m_pModelWorld);
    }
    gd::GetTextureManager().Shutdown();
    if (m_bFilesOpen) {
        ox::FileSystemManagerClose();
    }
    if (!m_previousFolder.empty()) {
        std::filesystem::current_path(m_previousFolder);
    }
    m_sink.reset();
    WorldSceneTest::TearDown();
}

}  // namespace content::testing
