#pragma once
// The engine on the null back end, run in the generated content's folder as the game runs in its run
// folder: the plug-ins whose data the files carry (the game's level world among them), the image
// readers, the texture manager with the game's search folders, the model manager joined to an engine
// world, and a window to draw in. A texture or model the game could not find ends the program; here
// that end becomes an exception the test reports.

#include "engine/toolkits/tests/served_temp_folder.h"
#include "engine/world/tests/world_scene_fixture.h"
#include "platform/win32/tests/fatal_error_test_sink.h"

#include <filesystem>
#include <memory>

namespace ox {
struct World;
}

namespace content::testing {

class ContentEngineTest : public ox::test::WorldSceneTest {
protected:
    void RegisterPlugins() override;
    void SetUp() override;
    void TearDown() override;

private:
    std::filesystem::path m_previousFolder;
    bool m_bFilesOpen = false;
    ox::World* m_pModelWorld = nullptr;
    std::unique_ptr<win32::testing::ScopedThrowingSink> m_sink;
};

}  // namespace content::testing
