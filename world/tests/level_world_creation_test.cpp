/*
 * Runs the world's whole level creation from an archive on disk, then takes the level down again.
 * The fixture points the shared world at a small level definition and a path without extension; a
 * test writes the matching archive or leaves it out, calls Create and reads the result together
 * with the captured warnings. Live object counts around creation and Clear show whether everything
 * taken was given back. The failure tests cover an absent archive, physics that does not start and
 * terrain that is refused.
 */
#include "engine/world/material_effects.h"
#include "engine/world/normal_map.h"
#include "physics/dynamics_engine.h"
#include "presentation/models/model_manager.h"
#include "presentation/tests/hud_recorder.h"
#include "world/surface_grid.h"
#include "world/tests/level_archive_fixture.h"
#include "world/world_entity.h"

#include <gtest/gtest.h>

#include <string>

namespace gd::test {

namespace {

// The one world given the test level's definition; cleared and given its definition back at the end.
class WorldCreation : public LevelArchiveTest {
protected:
    // Level creation sets up the normal-map and material-effects data the game's engine attaches.
    void RegisterPlugins() override
    {
        LevelArchiveTest::RegisterPlugins();
        ASSERT_TRUE(ox::NormalMapPluginAttach());
        ASSERT_TRUE(ox::MaterialEffectsPluginAttach());
    }
    void SetUp() override
    {
        LevelArchiveTest::SetUp();
        // The world is shared with other tests, so its definition is saved before it is replaced
        // and restored in TearDown.
        m_world = GetWorld();
        // The test level carries no HUD images: the HUD's drawing is recorded instead.
        m_world->hud.SetPainter(&m_hudPainter);
        m_savedLevel = m_world->levelDef;
        m_world->levelDef = GridLevel();
        m_world->levelDef.strTerrainMapPath = kLevelPath;
    }
    void TearDown() override
    {
        m_world->Clear();
        // The painter is a member of this fixture and dies with it, so the world must let go of it
        // here.
        m_world->hud.SetPainter(nullptr);
        m_world->levelDef = m_savedLevel;
        LevelArchiveTest::TearDown();
    }

    void WriteGoodLevel()
    {
        // The path is relative and resolves inside the private run folder, which the base fixture
        // makes the current one. The grid entry has 3 * 3 = 9 points with heights from 100 to 108.
        WriteArchive(kLevelPath + ".zip", {{kBaseName + ".bsp", Text(LevelWorldBytes(1, 10.0f))},
                                           {kBaseName + ".bin", GridEntry(kGridSide * kGridSide)}});
    }

    // CreateWorld's answer and the debugger output.
    std::pair<bool, std::string> Create()
    {
        ::testing::internal::CaptureStderr();
        const bool created = m_world->CreateWorld();
        return {created, ::testing::internal::GetCapturedStderr()};
    }

    CWorldEntity* m_world = nullptr;
    SLevelDefinition m_savedLevel;
    CHudRecorder m_hudPainter;
};

TEST_F(WorldCreation, BuildsTheEngineWorldLightsGridAndGroupsAndClearTakesThemAll)
{
    WriteGoodLevel();
    // A first level fills the engine's caches; the second must give back all it took.
    ASSERT_TRUE(Create().first);
    m_world->Clear();
    const ox::test::LiveObjects before = ox::test::CountLiveObjects();
    // The components 1, 2 and 3 become the bytes of one packed colour, red highest: 0x010203.
    m_world->levelDef.vFogColour = Vec3(1.0f, 2.0f, 3.0f);
    // Deliberately the reverse of what a new level sets, so the check below fails if creation
    // leaves the old flags alone.
    m_world->availableVehicles = {false, true, true};
    const auto [created, output] = Create();
    ASSERT_TRUE(created) << output;
    EXPECT_TRUE(m_world->HasLevel());
    ASSERT_NE(m_world->surfaceGrid, nullptr);
    // Index 8 is the last of the nine points, so its 100 + 8 shows that the heights were read to
    // the end.
    EXPECT_EQ(m_world->surfaceGrid->heights[8], 108.0f);
    EXPECT_NE(m_world->ambientLight, nullptr);
    EXPECT_NE(m_world->mainLight, nullptr);
    EXPECT_EQ(m_world->groups.size(), static_cast<std::size_t>(kWorldGroupCount));
    EXPECT_EQ(m_world->levelBounds.fogColour, 0x010203u);
    EXPECT_EQ(m_world->availableVehicles, (std::array<bool, 3>{true, false, false}));
    EXPECT_FALSE(m_world->running) << "a level runs only once a vehicle is assigned";
    EXPECT_EQ(GetModelManager().GetEngineWorld(), m_world->engineWorld) << "models join the level's world";

    m_world->Clear();
    EXPECT_FALSE(m_world->HasLevel());
    EXPECT_EQ(m_world->surfaceGrid, nullptr);
    EXPECT_EQ(m_world->ambientLight, nullptr);
    EXPECT_EQ(m_world->mainLight, nullptr);
    EXPECT_TRUE(m_world->groups.empty());
    EXPECT_EQ(GetModelManager().GetEngineWorld(), nullptr);
    EXPECT_EQ(ox::test::CountLiveObjects(), before);
}

TEST_F(WorldCreation, AFailedCreationIsClearedAwayAndTheNextLevelBuildsAfresh)
{
    const ox::test::LiveObjects before = ox::test::CountLiveObjects();
    // No archive has been written yet, so creation finds no level to load.
    const auto [created, output] = Create();
    EXPECT_FALSE(created);
    EXPECT_NE(output.find("Warning: "), std::string::npos) << output;
    TakeError();
    // Checked before the test's own Clear: the failed creation has already removed its part of the
    // level. The Clear that follows must cope with having nothing to remove.
    EXPECT_FALSE(m_world->HasLevel());
    m_world->Clear();
    EXPECT_EQ(m_world->surfaceGrid, nullptr);
    EXPECT_EQ(ox::test::CountLiveObjects(), before);

    WriteGoodLevel();
    const auto [again, againOutput] = Create();
    ASSERT_TRUE(again) << againOutput;
    // Had the failed attempt left its groups attached, the first child would not be this level's
    // first group.
    EXPECT_EQ(m_world->GetFirstChild(), &m_world->groups[kGroupStatic]) << "one set of groups";
}

// Takes the place of the maker of the physics world and returns null, as if none could be created.
dWorldID RefuseWorld()
{
    return nullptr;
}

TEST_F(WorldCreation, ALevelWhosePhysicsOrTerrainCannotBeMadeFailsWithAMessage)
{
    WriteGoodLevel();
    // Only makeWorld is replaced; the other makers keep their defaults.
    SWorldMakers noWorld;
    noWorld.makeWorld = &RefuseWorld;
    const struct {
        const char* name;
        SWorldMakers makers;
        float wallSize;
        const char* message;
    } cases[] = {
        {"the physics does not start", noWorld, 0.0f, "its physics did not start"},
        {"a wall size the terrain refuses", SWorldMakers(), -1.0f, "its physics could not make the terrain"},
    };
    for (const auto& c : cases) {
        // Set afresh for each case, so the first one's physics failure is not mixed with a bad
        // wall size. The -1 of the second fails later, with working makers, at the terrain.
        m_world->levelDef.fInvisibleWallSize = c.wallSize;
        const SWorldMakers previous = SetWorldMakers(c.makers);
        const auto [created, output] = Create();
        // The former makers go back before the checks, so the refusing one does not reach the next
        // case or another test.
        SetWorldMakers(previous);
        EXPECT_FALSE(created) << c.name;
        EXPECT_NE(output.find(c.message), std::string::npos) << c.name << ": " << output;
        m_world->Clear();
    }
}

}  // namespace

}  // namespace gd::test
