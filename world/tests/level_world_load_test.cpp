/*
 * Writes level archives to disk, loads them and judges each load by the world returned, the grid
 * filled and the text sent to stderr. A test builds a world entry and a terrain grid entry, writes
 * them into one zip, and passes the level path without its extension to Load. A world that comes
 * back belongs to the test, which destroys it itself. The broken archives are also measured by the
 * live engine objects before and after the load, which must match.
 */
#include "world/level_world_load.h"
#include "world/surface_grid.h"
#include "world/tests/level_archive_fixture.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace gd::test {

namespace {

class LevelWorldLoad : public LevelArchiveTest {
protected:
    // Loads the level into a fresh grid; the world (or null) and the debugger output.
    std::pair<ox::World*, std::string> Load(const std::string& levelPath, CSurfaceGrid& grid)
    {
        ::testing::internal::CaptureStderr();
        // The load has to stand between the start and the end of the capture: gtest allows one
        // capture of stderr at a time, so leaving the function before the text is fetched would
        // break the next one.
        ox::World* world = LoadLevelWorld(levelPath, grid);
        return {world, ::testing::internal::GetCapturedStderr()};
    }
};

TEST_F(LevelWorldLoad, TheArchiveGivesTheGridAndTheWorldWithItsRecords)
{
    // The world entry is stored in capitals here, while the tests below store it as kBaseName with
    // a small extension; both must be found.
    WriteArchive(kLevelPath + ".zip", {{"SKARNHOLM_VALLEY_01.BSP", Text(LevelWorldBytes(4, 0.5f))},
                                       {kBaseName + ".bin", GridEntry(kGridSide * kGridSide)}});
    CSurfaceGrid grid(GridLevel());
    const auto [world, output] = Load(kLevelPath, grid);
    ASSERT_NE(world, nullptr) << output;
    EXPECT_EQ(output, "");
    EXPECT_EQ(grid.heights[8], 108.0f);
    EXPECT_EQ(GetLevelWorldData(world)->extraInt, 4);
    EXPECT_NE(GetSectorLod(ox::test::SectorsOf(world)[0]), nullptr);
    ox::WorldDestroy(world);
}

TEST_F(LevelWorldLoad, TheEntryNameIsTheNineteenCharactersAfterTheFolderPart)
{
    const std::string world = Text(LevelWorldBytes(1, 10.0f));
    const std::string grid = GridEntry(kGridSide * kGridSide);
    struct Case {
        std::string levelPath;
        std::string entryBase;  // empty: the path is too short to name the entries
    };
    // The second name has 17 characters, so the 19 run on into the ".zip" of the archive's path
    // and the entries are called "skarnholm_valley1.z" plus their extension.
    const Case cases[] = {
        {kLevelPath, kBaseName},
        {kFolderPart + "skarnholm_valley1", "skarnholm_valley1.z"},
        {"./short", ""},
    };
    for (const Case& c : cases) {
        if (!c.entryBase.empty()) {
            WriteArchive(c.levelPath + ".zip", {{c.entryBase + ".bsp", world}, {c.entryBase + ".bin", grid}});
        }
        CSurfaceGrid surface(GridLevel());
        const auto [loaded, output] = Load(c.levelPath, surface);
        EXPECT_EQ(loaded != nullptr, !c.entryBase.empty()) << c.levelPath << output;
        if (loaded) {
            ox::WorldDestroy(loaded);
        }
    }
}

TEST_F(LevelWorldLoad, EachBrokenArchiveFailsWithAWarningAndKeepsNothing)
{
    const std::string world = Text(LevelWorldBytes(1, 10.0f));
    const std::string grid = GridEntry(kGridSide * kGridSide);
    const std::string bsp = kBaseName + ".bsp";
    const std::string bin = kBaseName + ".bin";
    const char* noGrid = "has no usable terrain grid";
    const char* noEntry = "has no readable world entry";
    const char* noWorld = "holds no readable world";
    struct Case {
        const char* what;
        std::vector<Entry> entries;  // none: no archive at all
        const char* reason;
        bool damage = false;
    };
    // Where both entries are missing, the grid is the one reported. With a good grid, a missing or
    // damaged world entry gives noEntry, and an entry that can be read but holds no whole world
    // gives noWorld.
    const Case cases[] = {
        {"no archive", {}, noGrid},
        {"no world entry", {{bin, grid}}, noEntry},
        {"no grid entry", {{bsp, world}}, noGrid},
        {"a short grid entry", {{bsp, world}, {bin, grid.substr(0, grid.size() - 1)}}, noGrid},
        {"a damaged world entry", {{bsp, world}, {bin, grid}}, noEntry, true},
        {"no world chunk", {{bsp, grid}, {bin, grid}}, noWorld},
        {"a truncated world", {{bsp, world.substr(0, world.size() - 30)}, {bin, grid}}, noWorld},
    };
    const ox::test::LiveObjects before = ox::test::CountLiveObjects();
    for (const Case& c : cases) {
        // Makes the case without entries run with no archive at all, whatever was written before.
        std::filesystem::remove(kLevelPath + ".zip");
        if (!c.entries.empty()) {
            WriteArchive(kLevelPath + ".zip", c.entries);
        }
        // The damage hits the first entry, so that case has to list the world before the grid.
        if (c.damage) {
            DamageFirstEntry(kLevelPath + ".zip");
        }
        CSurfaceGrid surface(GridLevel());
        const auto [loaded, output] = Load(kLevelPath, surface);
        EXPECT_EQ(loaded, nullptr) << c.what;
        EXPECT_NE(output.find(std::string("Warning: the ")), std::string::npos) << c.what << ": " << output;
        EXPECT_NE(output.find(c.reason), std::string::npos) << c.what << ": " << output;
        // Takes the error a failed read may have left in the engine, so that it does not reach the
        // next case.
        TakeError();
        EXPECT_EQ(ox::test::CountLiveObjects(), before) << c.what;
    }
    WriteArchive(kLevelPath + ".zip", {{bsp, world}, {bin, grid}});
    CSurfaceGrid surface(GridLevel());
    const auto [loaded, output] = Load(kLevelPath, surface);
    ASSERT_NE(loaded, nullptr) << "a good level loads after the broken ones: " << output;
    ox::WorldDestroy(loaded);
}

}  // namespace

}  // namespace gd::test
