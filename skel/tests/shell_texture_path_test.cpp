/*
 * Checks the two-folder texture search path built from a file name, both as returned and as the
 * engine's image path.
 */
#include "engine/core/image_formats.h"
#include "skel/shell_texture_path.h"
#include "skel/tests/null_engine_fixture.h"

namespace {

using TextureSearchPath = shell_testing::NullEngineTest;

TEST_F(TextureSearchPath, IsTheFilesOwnFolderThenTheTexturesFolderBesideIt)
{
    const struct {
        const char* file;
        const char* path;
    } cases[] = {
        {"data\\levels\\map.bsp", "data\\levels\\map\\;data\\levels\\textures\\"},
        {"./data/models/car.v2.oxs", "./data/models/car.v2\\;./data/models/textures\\"},
        {"tank.oxs", "tank\\;textures\\"},
        {"data.d/plain", "data.d/plain\\;data.d/textures\\"},
    };
    // Only a dot in the last path component starts an extension: "car.v2.oxs" loses ".oxs" alone,
    // and "data.d/plain" loses nothing.
    for (const auto& c : cases) {
        EXPECT_STREQ(ShellSetTextureSearchPath(c.file), c.path) << c.file;
        EXPECT_STREQ(ox::ImageGetPath(), c.path) << c.file;
    }
    EXPECT_EQ(ShellSetTextureSearchPath(nullptr), nullptr);
}

}  // namespace
