/*
 * Runs the level world plug-in through the engine's own reading, writing, drawing and destroying
 * of worlds. Most tests read the fixture's bytes into a world and then look at the plug-in's data,
 * at the triangles the null device was given, or, for damaged bytes, at the error and the live
 * objects left behind. Damage is done by overwriting words at offsets found by chunk, so the rest
 * of the stream stays good. The registration test starts and ends the engine itself, because it
 * must fill a registry before the plug-in registers.
 */
#include "engine/core/engine.h"
#include "engine/core/frame.h"
#include "engine/core/plugin_registry.h"
#include "engine/world/world_ids.h"
#include "engine/world/world_registries.h"
#include "world/tests/level_world_fixture.h"

#include <gtest/gtest.h>

namespace gd::test {

namespace {

using ox::test::FindChunk;
using ox::test::ReadWorld;
using ox::test::SectorsOf;
using ox::test::SetWord;
using ox::test::WordAt;

TEST_F(LevelWorldTest, AWorldWrittenAndReadBackKeepsItsDataRecordsAndMeshes)
{
    // 7 and 2.5 differ from the 1 and 10.0 that a world without the plug-in's chunks gets, so
    // finding them shows that they came from the stream.
    ox::World* world = ReadWorld(LevelWorldBytes(7, 2.5f));
    ASSERT_NE(world, nullptr);
    const SLevelWorldData* data = GetLevelWorldData(world);
    EXPECT_EQ(data->extraInt, 7);
    EXPECT_EQ(data->extraFloat, 2.5f);
    EXPECT_EQ(data->drawnTriangles, 0);
    ASSERT_NE(data->frame, nullptr);
    EXPECT_EQ(ox::WorldGetSectorRenderCallback(world), &RenderSectorLod);

    const std::vector<ox::WorldSector*> sectors = SectorsOf(world);
    ASSERT_EQ(sectors.size(), 2u);
    EXPECT_EQ(GetSectorLod(sectors[1]), nullptr) << "the east sector had no record";
    const SSectorLod* record = GetSectorLod(sectors[0]);
    ASSERT_NE(record, nullptr);
    for (std::size_t i = 0; i < kSectorLodDataSize; ++i) {
        // 3 is the seed LevelWorldBytes gives its record; the cast wraps the expected value at 256
        // as the stored byte does.
        EXPECT_EQ(record->sectorData[i], static_cast<std::uint8_t>(3 + i)) << i;
    }
    for (std::size_t i = 0; i < record->meshes.size(); ++i) {
        EXPECT_EQ(record->meshes[i]->geometry->triangleCount, static_cast<std::int32_t>(2 * (i + 1))) << i;
        // The meshes share the one frame held in the world's data instead of having a frame
        // apiece.
        EXPECT_EQ(ox::AtomicGetFrame(record->meshes[i]), data->frame) << i;
    }
    ox::WorldDestroy(world);
}

TEST_F(LevelWorldTest, DestroyingAWorldFreesItsMeshesFrameAndRecords)
{
    const Bytes bytes = LevelWorldBytes(1, 10.0f);
    // Counted after the bytes are made, since making them creates and destroys engine objects of
    // its own.
    const ox::test::LiveObjects before = ox::test::CountLiveObjects();
    ox::World* world = ReadWorld(bytes);
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(ox::test::CountLiveObjects().atomics, before.atomics + kSectorLodMeshCount);
    ox::WorldDestroy(world);
    EXPECT_EQ(ox::test::CountLiveObjects(), before);
}

// The sectors' centres lie at x = -10 (west, with the record) and x = 10 (east, drawn the engine's
// way); distances are taken from the west centre, horizontally only.
TEST_F(LevelWorldTest, EachSectorDrawsTheMeshOfItsDistanceAndCountsItsTriangles)
{
    ox::World* world = ReadWorld(LevelWorldBytes(1, 10.0f));
    ASSERT_NE(world, nullptr);
    ox::Camera* camera = AddCamera(world, ox::Vector3{0, 100, 0}, true);
    struct Case {
        float dx;
        float dz;
        int mesh;
    };
    // Offsets from the west centre: 300 and 400 make a distance of 500, so that case must agree
    // with {500, 0}. At 600 mesh 1 is still drawn, at 601 mesh 3. The viewer stands at height
    // 1000, so if height counted, even the nearest case would be over 1000 away and get mesh 4.
    const Case cases[] = {
        {400, 0, 0}, {0, 447, 0}, {500, 0, 1}, {300, 400, 1}, {600, 0, 1},
        {0, 601, 3}, {700, 0, 3}, {0, 800, 3}, {900, 0, 4},   {-900, -10, 4},
    };
    const std::uint32_t eastOnly = [&] {
        // Far off the west sector draws its coarsest mesh of 10 triangles; the rest is the east's.
        return DrawFrom(camera, world, Vec3(-10 + 5000, 0, 0)) - 10;
    }();
    EXPECT_GT(eastOnly, 0u) << "the record-less sector draws the engine's way";
    for (const Case& c : cases) {
        const std::uint32_t drawn = DrawFrom(camera, world, Vec3(-10 + c.dx, 1000, c.dz));
        const std::int32_t triangles = 2 * (c.mesh + 1);
        // The counter equals one mesh's triangles after each of the ten draws, so it starts again
        // with every render and leaves out the east sector's triangles.
        EXPECT_EQ(GetLevelWorldData(world)->drawnTriangles, triangles) << c.dx << ", " << c.dz;
        EXPECT_EQ(drawn, eastOnly + static_cast<std::uint32_t>(triangles)) << c.dx << ", " << c.dz;
    }
    Discard(world);
}

TEST_F(LevelWorldTest, AWorldWithoutPluginChunksLoadsAndDrawsTheEngineWay)
{
    ox::World* world = ReadWorld(PlainWorldBytes());
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(ox::WorldGetSectorRenderCallback(world), &ox::WorldSectorRenderDefault);
    EXPECT_EQ(GetLevelWorldData(world)->frame, nullptr);
    EXPECT_EQ(GetLevelWorldData(world)->extraInt, 1);
    EXPECT_EQ(GetLevelWorldData(world)->extraFloat, 10.0f);
    ox::Camera* camera = AddCamera(world, ox::Vector3{0, 100, 0}, true);
    EXPECT_EQ(DrawFrom(camera, world, Vec3(0, 0, 0)), 4u) << "two squares of two triangles";
    // Sectors drawn the engine's way do not add to the plug-in's counter, although four triangles
    // were drawn.
    EXPECT_EQ(GetLevelWorldData(world)->drawnTriangles, 0);
    Discard(world);
}

// The west sector's chunk of the plug-in: its offset, and the offset of the mesh's atomic chunk.
std::int64_t SectorChunk(const Bytes& bytes)
{
    return FindChunk(bytes, kPluginIdLevelWorld, 0);
}

TEST_F(LevelWorldTest, ABrokenSectorChunkFailsTheReadAndKeepsNothing)
{
    const Bytes good = LevelWorldBytes(1, 10.0f);
    const std::int64_t chunk = SectorChunk(good);
    ASSERT_GE(chunk, 0);
    // A chunk header is 12 bytes with the payload size 4 bytes in. The sector chunk must hold its
    // data bytes and, for each of the five meshes, a header and the size that header states; the
    // offsets patched below rely on this layout.
    ASSERT_EQ(
        WordAt(good, chunk + 4), kSectorLodDataSize + 5 * 12 + [&] {
            std::uint32_t meshes = 0;
            for (int i = 0; i < kSectorLodMeshCount; ++i) {
                meshes += WordAt(good, FindChunk(good, ox::kChunkAtomic, i) + 4);
            }
            return meshes;
        }());
    struct Case {
        const char* what;
        std::int64_t at;
        std::uint32_t word;
    };
    // The last offset skips the geometry's header, the header of its struct and two words, the
    // second being the triangle count, to reach the vertex count, which becomes 65535. Changing
    // the first word of a chunk changes its type.
    const Case cases[] = {
        {"a chunk shorter than the sector data", chunk + 4, kSectorLodDataSize - 4},
        {"the chunk ends inside the third mesh", chunk + 4, WordAt(good, chunk + 4) - 20},
        {"the fourth mesh is not an atomic", FindChunk(good, ox::kChunkAtomic, 3), ox::kChunkGeometry},
        {"the last mesh's geometry claims too many vertices", FindChunk(good, ox::kChunkGeometry, 4) + 12 + 12 + 8,
         0xFFFFu},
    };
    const ox::test::LiveObjects before = ox::test::CountLiveObjects();
    for (const Case& c : cases) {
        // A fresh copy for each case, so that the damage does not add up.
        Bytes bytes = good;
        SetWord(bytes, c.at, c.word);
        EXPECT_EQ(ReadWorld(bytes), nullptr) << c.what;
        EXPECT_NE(TakeError().code, 0u) << c.what;
        // When the fourth mesh is refused, three have been read already; they must be freed along
        // with the half-read world.
        EXPECT_EQ(ox::test::CountLiveObjects(), before) << c.what;
    }
}

// Counts a mesh claims are bounded by the bytes of the sector's chunk, not taken on trust.
TEST_F(LevelWorldTest, AMeshClaimingMoreTrianglesThanItsChunkHoldsAllocatesNothingForThem)
{
    Bytes bytes = LevelWorldBytes(1, 10.0f);
    const std::int64_t geometry = FindChunk(bytes, ox::kChunkGeometry, 2);
    ASSERT_GE(geometry, 0);
    // At 8 bytes a triangle this is 100,000,000 bytes, and the struct's size is raised to match.
    // The geometry therefore agrees with itself, and it is the chunk around it that shows the
    // claim cannot hold.
    constexpr std::uint32_t kTriangles = 12'500'000;
    SetWord(bytes, geometry + ox::kChunkHeaderSize + 4, 8 * kTriangles + 1024);  // the struct's size
    SetWord(bytes, geometry + 2 * ox::kChunkHeaderSize + 4, kTriangles);
    // Cleared just before the read, so that the largest allocation measured is one made by the
    // read; it must stay below 1 MiB.
    ox::test::Memory().largest = 0;
    EXPECT_EQ(ReadWorld(bytes), nullptr);
    EXPECT_LT(ox::test::Memory().largest, std::size_t{1} << 20);
}

TEST_F(LevelWorldTest, ASectorTakesOneRecordWithAllItsMeshes)
{
    ox::World* world = ReadWorld(PlainWorldBytes());
    ASSERT_NE(world, nullptr);
    ox::WorldSector* west = SectorsOf(world)[0];
    // A refused record stays with the caller, who destroys it. An accepted one belongs to the
    // sector and goes with the world, so the test does not destroy it.
    SSectorLod* incomplete = MakeRecord(2);
    ox::AtomicDestroy(incomplete->meshes[2]);
    // Cleared because the mesh is already gone: SectorLodDestroy would otherwise meet a dangling
    // pointer.
    incomplete->meshes[2] = nullptr;
    EXPECT_FALSE(SetSectorLod(west, incomplete));
    SectorLodDestroy(incomplete);
    ASSERT_TRUE(SetSectorLod(west, MakeRecord(0)));
    SSectorLod* second = MakeRecord(1);
    EXPECT_FALSE(SetSectorLod(west, second));
    SectorLodDestroy(second);
    ox::WorldDestroy(world);
}

}  // namespace

// Registrations outside the fixture: the engine is only initialised, and one registry has no room.
class LevelWorldRegistration : public ::testing::Test {
protected:
    // Also runs when an ASSERT has ended the test with a registry still full, so both limits are
    // put back before the engine ends. After a full run it ends the engine started by the test's
    // last lines.
    void TearDown() override
    {
        for (ox::PluginRegistry* registry : {ox::WorldRegistry(), ox::WorldSectorRegistry()}) {
            registry->sizeLimit = 0;
            registry->fixed = 0;
        }
        ox::EngineTerm();
    }
};

TEST_F(LevelWorldRegistration, ARefusedOffsetFailsTheRegistration)
{
    for (ox::PluginRegistry* full : {ox::WorldRegistry(), ox::WorldSectorRegistry()}) {
        ASSERT_EQ(ox::EngineInit(nullptr, 0, 0x400000), 1);
        ASSERT_EQ(ox::PluginRegistrySetStaticPluginsSize(full, 0), 1);
        EXPECT_FALSE(RegisterLevelWorldPlugin());
        // Put back before the next round; otherwise the world registry would still refuse, and the
        // round for the sector registry would prove nothing.
        full->sizeLimit = 0;
        full->fixed = 0;
        ASSERT_EQ(ox::EngineTerm(), 1);
    }
    // With the limits back the same call succeeds, so the refusals came from the full registry and
    // left nothing that blocks a later registration.
    ASSERT_EQ(ox::EngineInit(nullptr, 0, 0x400000), 1);
    EXPECT_TRUE(RegisterLevelWorldPlugin());
}

}  // namespace gd::test
