/*
 * Checks the generated HUD textures in two ways: looked up by bare name through the texture
 * manager, and read as PNG files whose pixels are compared. The map tests take the buildings from
 * MakeLevelLayout, turn each position into a pixel with the formula of the screen that shows the
 * map, and expect the building colour there. A change to the layout's extent, a picture's size or
 * a screen's formula therefore has to be made here too.
 */
#include "content/builder/hud_images.h"
#include "content/builder/layout_map.h"
#include "content/builder/level_layout.h"
#include "content/builder/menu_content.h"
#include "content/builder/tests/bare_lua.h"
#include "content/builder/tests/content_engine_fixture.h"
#include "content/builder/tests/generated_content.h"
#include "engine/core/image.h"
#include "engine/core/raster.h"
#include "engine/core/texture.h"
#include "engine/toolkits/png_image_file.h"
#include "presentation/textures/texture_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>

namespace content {
namespace {

using testing::ContentEngineTest;
using testing::GeneratedFolder;

// The lambda takes unsigned char because std::tolower is undefined for negative values, which a
// plain char above 127 can be.
std::string Folded(std::string name)
{
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    return name;
}

using HudContent = ContentEngineTest;

TEST_F(HudContent, EveryHudImageAndLevelPictureReadsUnderAUniqueBaseName)
{
    std::set<std::string> baseNames;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(GeneratedFolder() + "data/textures/")) {
        if (entry.is_regular_file()) {
            // The insert's second is false when the folded stem is already there, so a/Mask.png
            // and b/mask.tga collide as "mask".
            EXPECT_TRUE(baseNames.insert(Folded(entry.path().stem().string())).second)
                << entry.path() << ": the texture dictionary ignores folders and extensions";
        }
    }
    for (const char* name :
         {"korvath.png",      "drone.png",         "ally.png",      "npc.png",         "player.png",
          "korvatharrow.png", "northarrow.png",    "mask.png",      "mapback.png",     "hud.png",
          "redbar.png",       "blubar.png",        "crosshair.png", "spanner.png",     "enterspawn.png",
          "progressbar.png",  "progressbarol.png", "damagebar.png", "damagebarol.png", kRadarMapName,
          kInGameMapName,     kObjectiveImageName}) {
        SCOPED_TRACE(name);
        ox::Texture* texture = gd::GetTextureManager().GetTexture(name);
        ASSERT_NE(texture, nullptr);
        ASSERT_NE(texture->raster, nullptr);
    }
    const ox::Texture* needle = gd::GetTextureManager().GetTexture("northarrow.png");
    EXPECT_EQ(needle->raster->width, 32);
    EXPECT_EQ(needle->raster->height, 165);
    const ox::Texture* mask = gd::GetTextureManager().GetTexture("mask.png");
    EXPECT_EQ(mask->raster->width, 1024);
    EXPECT_EQ(mask->raster->height, 768);
}

// A generated picture's pixel as red, green, blue, alpha.
class HudPicture {
public:
    // Loads the picture at once; a failed read leaves the pointer null, so a test asserts IsRead()
    // before it asks for a size or a pixel.
    explicit HudPicture(const std::string& name, const std::string& folder = "data/textures/hud/")
        : m_pImage(ox::ImageReadPNG((folder + name).c_str()))
    {
    }
    ~HudPicture()
    {
        if (m_pImage) {
            ox::ImageDestroy(m_pImage);
        }
    }
    // The image is destroyed with its one owner; a copy would destroy it a second time.
    HudPicture(const HudPicture&) = delete;
    HudPicture& operator=(const HudPicture&) = delete;

    bool IsRead() const { return m_pImage != nullptr; }
    std::int32_t Width() const { return m_pImage->width; }
    std::int32_t Height() const { return m_pImage->height; }
    // There is no range check: the caller keeps the column and row inside the picture. The stride
    // is in bytes and may exceed four times the width, so rows are stepped by it and not by the
    // width.
    std::array<std::uint8_t, 4> At(std::int32_t column, std::int32_t row) const
    {
        const std::uint8_t* pixel = m_pImage->pixels + static_cast<std::size_t>(row) * m_pImage->stride + column * 4;
        return {pixel[0], pixel[1], pixel[2], pixel[3]};
    }

private:
    ox::Image* m_pImage;
};

// Copies the constant into the type At returns, so that EXPECT_EQ compares the four values; bare
// arrays would compare as addresses.
std::array<std::uint8_t, 4> Colour(const std::uint8_t (&colour)[4])
{
    return {colour[0], colour[1], colour[2], colour[3]};
}

TEST_F(HudContent, TheMapsShowEachBuildingWhereTheHudPlacesIt)
{
    const SLevelLayout layout = MakeLevelLayout();
    const HudPicture radar(kRadarMapName);
    const HudPicture inGame(kInGameMapName);
    ASSERT_TRUE(radar.IsRead());
    ASSERT_TRUE(inGame.IsRead());
    // The formulas below hold only at these widths: 256 pixels of 12 units span the level's 3072.
    // A position of 0 would give radar column 256, one past the edge, so buildings must stand
    // above 0. For x = 1200 the radar column is 1872 / 12 = 156 and the map column 767 - 200 =
    // 567.
    ASSERT_EQ(radar.Width(), 256);
    ASSERT_EQ(inGame.Width(), 1024);
    ASSERT_FALSE(layout.buildings.empty());
    for (const SPlacement& building : layout.buildings) {
        const float x = building.position.x;
        const float z = building.position.z;
        SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(z));
        // The radar: column 0 is x = 3072, row 0 is z = 3072, 12 units a pixel.
        EXPECT_EQ(radar.At(static_cast<int>((3072 - x) / 12), static_cast<int>((3072 - z) / 12)), Colour(kMapBuilding));
        // The map: the symbol at 767 - x / 6 on a 1024-pixel square drawn 128 pixels above the screen.
        EXPECT_EQ(inGame.At(static_cast<int>(767 - x / 6), static_cast<int>(767 - z / 6)), Colour(kMapBuilding));
    }
    // Column 10 would stand for x = (767 - 10) x 6 = 4542, beyond the level's 3072, so it has the
    // outside colour.
    EXPECT_EQ(inGame.At(10, 10), Colour(kMapOutside));
}

// The spawn screen stretches the picture over its map and maps a world position (x, z) to the map's
// lower right corner less (x, z) in 3072ths of the map's width: x grows leftwards and z upwards.
TEST_F(HudContent, TheSelectionMapTheLevelNamesShowsEachBuildingWhereTheSpawnScreenPlacesIt)
{
    testing::CBareLua lua;
    // The level script runs in a bare Lua state, so the table it fills and the Vec3 it may call
    // are defined before the file is run. The map's name is read only after SetLevelProperties()
    // has been called.
    ASSERT_TRUE(lua.Run("gLevelDef = {} function Vec3(x, y, z) return { x = x, y = y, z = z } end"));
    ASSERT_TRUE(lua.RunFile("scripts/Skarnholm.lua")) << lua.Error();
    ASSERT_TRUE(lua.Run("SetLevelProperties()")) << lua.Error();
    const std::string name = lua.Text("gLevelDef.strSelectionMap");
    // The menus search their folder for it.
    gd::GetTextureManager().AddSearchPath(kSelectionFolder);
    ASSERT_NE(gd::GetTextureManager().GetTexture(name), nullptr) << name;

    // The lookup above shows that the name resolves; the file is read again here because the test
    // needs its pixels.
    const HudPicture map(name, kSelectionFolder);
    ASSERT_TRUE(map.IsRead());
    const float width = static_cast<float>(map.Width());
    const float height = static_cast<float>(map.Height());
    const SLevelLayout layout = MakeLevelLayout();
    ASSERT_FALSE(layout.buildings.empty());
    for (const SPlacement& building : layout.buildings) {
        const float x = building.position.x;
        const float z = building.position.z;
        SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(z));
        // The picture's own size scales the result, so any resolution will do: at 512 pixels wide,
        // x = 768 gives 512 x 0.75 = column 384.
        EXPECT_EQ(
            map.At(static_cast<int>(width * (1.0f - x / 3072.0f)), static_cast<int>(height * (1.0f - z / 3072.0f))),
            Colour(kMapBuilding));
    }
}

TEST_F(HudContent, TheMaskIsOpaqueOnlyInTheRadarDisc)
{
    const HudPicture mask("mask.png");
    ASSERT_TRUE(mask.IsRead());
    // The disc is centred on column 930, row 663. Points 63 pixels to the right and above must be
    // opaque and one 66 to the right clear, which leaves the exact edge about three pixels of
    // play. The last point, 77 rows below the centre, checks that the strip under the disc is
    // clear as well.
    const struct {
        int column, row;
        std::uint8_t alpha;
    } cases[] = {{930, 663, 255}, {930 + 63, 663, 255}, {930, 663 - 63, 255}, {930 + 66, 663, 0},
                 {0, 0, 0},       {930, 740, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(mask.At(c.column, c.row)[3], c.alpha) << c.column << ", " << c.row;
    }
}

}  // namespace
}  // namespace content
