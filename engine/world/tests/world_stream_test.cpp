/*
 * Checks the world stream reader and writer against bytes that the builder makes from a
 * description. Good worlds are read, inspected, written and in one case read again; broken ones
 * must give null, an error and unchanged object counts. Several tests patch the bytes directly,
 * which relies on the chunk layout: a header of three words (type, size, version stamp) and then
 * the body. A patch that adds or removes bytes must also correct the size of each chunk around it.
 * Each test destroys its own worlds before the fixture frees the materials.
 */
#include <cstring>
#include <functional>
#include <string>

#include "engine/core/chunk.h"
#include "engine/world/material.h"
#include "engine/world/mesh.h"
#include "engine/world/world.h"
#include "engine/world/world_chunk.h"
#include "engine/world/world_ids.h"
#include "world_scene_fixture.h"

namespace ox::test {

namespace {

// Owns the two materials that the descriptions point to. They are made before a test describes a
// world and freed after the test has destroyed it, ahead of the base tear-down.
class WorldStreamTest : public WorldSceneTest {
protected:
    void SetUp() override
    {
        WorldSceneTest::SetUp();
        m_materials = {MaterialCreate(), MaterialCreate()};
        m_materials[1]->color = ColorRGBA{10, 20, 30, 255};
    }
    void TearDown() override
    {
        for (Material* material : m_materials) {
            MaterialDestroy(material);
        }
        WorldSceneTest::TearDown();
    }

    // Makes a fresh description on each call, so a test can alter its copy without affecting
    // another. It has one texture coordinate set and shares the fixture's materials.
    BspWorld Three(std::uint32_t flags = kGeometryTextured | kGeometryPrelit | kGeometryNormals)
    {
        return ThreeSectorWorld(flags, 1, m_materials);
    }

    std::vector<Material*> m_materials;
};

TEST_F(WorldStreamTest, MultiSectorWorldWithOverlapRoundTrips)
{
    BspWorld description = Three();
    description.origin = Vector3{1, 2, 3};
    World* world = ReadWorld(WriteBsp(description));
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(world->privateFlags & kWorldOneAllocation, kWorldOneAllocation);
    EXPECT_EQ(world->texCoordSetCount, 1);
    EXPECT_EQ(world->origin.z, 3.0f);
    EXPECT_EQ(world->materials.count, 2);
    ASSERT_EQ(world->root->type, kSectorTypePlaneX);
    const PlaneSector* root = AsPlaneSector(world->root);
    EXPECT_EQ(root->leftValue, 2.0f);
    EXPECT_EQ(root->rightValue, -2.0f);
    const std::vector<WorldSector*> sectors = SectorsOf(world);
    ASSERT_EQ(sectors.size(), 3u);
    // The north-east sector reaches the second material through its base, the south-east one
    // through the index in its triangles; both forms must survive the read.
    EXPECT_EQ(sectors[2]->materialBase, 1);
    EXPECT_EQ(sectors[1]->triangles[0].materialIndex, 1);
    // The west square starts at x = -10 and is 12 wide, so its far edge is at 2, past the split at
    // 0.
    EXPECT_EQ(sectors[0]->positions[1].x, 2.0f);
    EXPECT_EQ(sectors[0]->normals[0].y, 127);
    // The tree gives the west sector the world's box up to the left value, the east ones from the
    // right value on.
    EXPECT_EQ(sectors[0]->treeBox.sup.x, 2.0f);
    EXPECT_EQ(sectors[1]->treeBox.inf.x, -2.0f);
    EXPECT_EQ(sectors[1]->treeBox.sup.z, 0.0f);
    EXPECT_EQ(sectors[2]->treeBox.inf.z, 0.0f);
    for (WorldSector* sector : sectors) {
        // Stops the test before the next line would go through a null pointer.
        ASSERT_NE(sector->meshes, nullptr);
        EXPECT_GT(sector->meshes->meshCount, 0);
        EXPECT_EQ(WorldSectorGetWorld(sector), world);
    }
    const Bytes written = WriteWorld(world);
    World* again = ReadWorld(written);
    ASSERT_NE(again, nullptr);
    // Compares two results of the engine's writer with each other, not with the builder's bytes,
    // so the builder need not match the writer byte for byte.
    EXPECT_EQ(WriteWorld(again), written);
    // Sixteen bytes are the four-byte colours of the square's four vertices. The sectors belong to
    // their worlds, so both worlds must still be alive here.
    EXPECT_EQ(std::memcmp(SectorsOf(again)[2]->prelitColors, sectors[2]->prelitColors, 16), 0);
    WorldDestroy(again);
    WorldDestroy(world);
}

TEST_F(WorldStreamTest, OneSectorWorldReadsAndWritesWithoutPlaneSectors)
{
    BspWorld description = Three();
    // Keeps only the west leaf, which becomes node 0 and so the root. The braces copy the node
    // before the old list is replaced.
    description.nodes = {description.nodes[1]};
    World* world = ReadWorld(WriteBsp(description));
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(world->root->type, kSectorTypeWorldSector);
    const Bytes written = WriteWorld(world);
    // FindChunk answers -1 when no chunk of that type is there.
    EXPECT_EQ(FindChunk(written, kChunkPlaneSector), -1);
    const std::int64_t structAt = FindChunk(written, kChunkStruct);
    // Adding 12 skips the struct's own header, so this is word 0 of its body. The next check reads
    // word 6, at byte 24, the number of plane sectors.
    EXPECT_EQ(WordAt(written, structAt + 12), 1u) << "the root is a world sector";
    EXPECT_EQ(WordAt(written, structAt + 12 + 24), 0u) << "no plane sectors";
    WorldDestroy(world);
}

TEST_F(WorldStreamTest, OldChunksTakeEachTrianglesMaterialFromItsFirstHalfWord)
{
    BspWorld description = Three();
    description.version = 0x35000;
    World* world = ReadWorld(WriteBsp(description));
    ASSERT_NE(world, nullptr);
    // The south-east sector is used because its triangles carry material 1; an index left at zero
    // would go unnoticed in the west one.
    const WorldTriangle& triangle = SectorsOf(world)[1]->triangles[1];
    EXPECT_EQ(triangle.vertices[0], 1);
    EXPECT_EQ(triangle.vertices[1], 2);
    EXPECT_EQ(triangle.vertices[2], 3);
    EXPECT_EQ(triangle.materialIndex, 1);
    WorldDestroy(world);
}

TEST_F(WorldStreamTest, PlanesWithoutStoredValuesGetEqualValuesAndAWrittenWorldAlwaysStoresThem)
{
    BspWorld description = Three();
    // The file then holds no left and right values. The reader uses the split value for both, so
    // the root gets 0 and 0 where the description had 2 and -2.
    description.planeValues = false;
    World* world = ReadWorld(WriteBsp(description));
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(AsPlaneSector(world->root)->leftValue, 0.0f);
    EXPECT_EQ(AsPlaneSector(world->root)->rightValue, 0.0f);
    const Bytes written = WriteWorld(world);
    // Word 9 of the struct body, at byte 36, holds the world's flags.
    EXPECT_NE(WordAt(written, FindChunk(written, kChunkStruct) + 12 + 36) & kWorldPlaneValues, 0u);
    WorldDestroy(world);
}

TEST_F(WorldStreamTest, ReservedWordOfOneIsABadVersionAndLeavesNothing)
{
    BspWorld description = Three();
    description.reserved = 1;
    const Bytes bytes = WriteBsp(description);
    // Counted after the bytes are built, so that only the read itself can change the result.
    const LiveObjects before = CountLiveObjects();
    EXPECT_EQ(ReadWorld(bytes), nullptr);
    EXPECT_EQ(TakeError().code, kErrorBadChunkVersion);
    EXPECT_EQ(CountLiveObjects(), before);
}

TEST_F(WorldStreamTest, TheGamesWorldDataIsSkippedUntilLevelLoadingRegistersIt)
{
    BspWorld description = Three();
    Bytes bytes = WriteBsp(description);
    // An extension sub-chunk of the game's plug-in (0x1ff) at the end of the world's extension.
    const std::int64_t extension = static_cast<std::int64_t>(bytes.size()) - 12;
    ASSERT_EQ(WordAt(bytes, extension), kChunkExtension);
    // A whole sub-chunk in five words: a header with type, body size 8 and version stamp, then two
    // words of data.
    const std::uint32_t data[] = {0x1FF, 8, ChunkLibraryStamp(kChunkWriteVersion, kChunkWriteBuild), 1, 0x41200000};
    bytes.insert(bytes.end(), reinterpret_cast<const std::uint8_t*>(data),
                 reinterpret_cast<const std::uint8_t*>(data) + sizeof data);
    // The extension was an empty header at the very end, so its size becomes 20. The world chunk
    // around it grows by the same 20 bytes, or the added data would lie outside it.
    SetWord(bytes, extension + 4, sizeof data);
    SetWord(bytes, 4, WordAt(bytes, 4) + sizeof data);
    World* world = ReadWorld(bytes);
    ASSERT_NE(world, nullptr);
    WorldDestroy(world);
}

// One broken world per rule the reader keeps; each is refused with an error, leaves no object or
// memory behind and never asks for a block its file could not fill.
struct BrokenWorld {
    const char* rule;
    // Changes the description before it is written, for faults the builder can express. Either
    // function may be null.
    std::function<void(BspWorld&)> describe;
    // Changes the finished bytes, for faults such as totals that disagree with the sectors
    // written.
    std::function<void(Bytes&)> breakBytes;
};

constexpr std::int64_t kWorldStructBody = 24;  // world header, struct header

// Words count from 0 in the world struct's body. The cases below use word 4 for the triangle
// total, 5 for the vertex total, 6 for the plane sectors and 7 for the world sectors; word 7 lies
// at byte 24 + 28 = 52.
void SetStructWord(Bytes& bytes, int word, std::uint32_t value)
{
    SetWord(bytes, kWorldStructBody + 4 * word, value);
}

// Replaces the tree with a chain in which each plane has a leaf on its left and the next plane on
// its right. The first plane is node 0 with children 1 and 2; its leaf is pushed as 1, so the next
// plane lands on 2. The last right child is the leaf added after the loop. With one plane more
// than kWorldMostDepth, the chain goes just past the limit.
void DeepTree(BspWorld& world)
{
    BspWorld deep = world;
    deep.nodes.clear();
    // Copied out, because the world it comes from is overwritten at the end.
    const BspSector leaf = world.nodes[1].sector;
    for (int depth = 0; depth < kWorldMostDepth + 1; ++depth) {
        BspNode plane;
        plane.type = kSectorTypePlaneY;
        plane.left = static_cast<int>(deep.nodes.size()) + 1;
        plane.right = static_cast<int>(deep.nodes.size()) + 2;
        deep.nodes.push_back(plane);
        BspNode sector;
        sector.sector = leaf;
        deep.nodes.push_back(sector);
    }
    BspNode last;
    last.sector = leaf;
    deep.nodes.push_back(last);
    world = deep;
}

TEST_F(WorldStreamTest, BrokenWorldsAreRefusedAndLeaveNothing)
{
    // The unbroken world has three squares of 4 vertices and 2 triangles, 12 and 6 in all, so
    // totals of 11 and 7 are each wrong by one. In the material case, index 1 on the north-east
    // sector's base of 1 names material 2, while the list ends at 1.
    const BrokenWorld cases[] = {
        {"plane type other than 0, 4 or 8", [](BspWorld& w) { w.nodes[2].type = 2; }, nullptr},
        {"a tree deeper than 64 levels", &DeepTree, nullptr},
        {"more sectors than the struct counts", nullptr,
         [](Bytes& b) {
             // A tree with n leaves has n - 1 planes. Two sectors and one plane agree with each
             // other, so the fault shows only against the tree that follows.
             SetStructWord(b, 7, 2);
             SetStructWord(b, 6, 1);
         }},
        {"more vertices than the struct counts", nullptr, [](Bytes& b) { SetStructWord(b, 5, 11); }},
        {"fewer triangles than the struct counts", nullptr, [](Bytes& b) { SetStructWord(b, 4, 7); }},
        {"a vertex total no stream can hold", nullptr, [](Bytes& b) { SetStructWord(b, 5, 0x7FFFFFFF); }},
        {"a sector count no stream can hold", nullptr,
         [](Bytes& b) {
             // Again one plane fewer than sectors, so the pair is consistent and only its size is
             // wrong.
             SetStructWord(b, 7, 0x40000000);
             SetStructWord(b, 6, 0x3FFFFFFF);
         }},
        {"negative totals", nullptr, [](Bytes& b) { SetStructWord(b, 4, 0xFFFFFFFF); }},
        {"planes that do not make a tree of the sectors", nullptr, [](Bytes& b) { SetStructWord(b, 6, 1); }},
        {"more than eight texture sets", [](BspWorld& w) { w.sets = 9; }, nullptr},
        {"a sector vertex count beyond 16 bits", nullptr,
         [](Bytes& b) {
             const std::int64_t sector = FindChunk(b, kChunkAtomicSector);
             // The sector's vertex count is the third word after its two headers. 0x10000 is the
             // first value that 16 bits cannot hold.
             SetWord(b, sector + 24 + 8, 0x10000);
             // The total follows the change, 0x10000 plus 4 for each of the other two sectors, so
             // that the sum still agrees.
             SetStructWord(b, 5, 0x10000 + 8);
         }},
        {"a triangle naming a vertex the sector lacks",
         [](BspWorld& w) { w.nodes[1].sector.triangles[0].vertices[2] = 4; }, nullptr},
        {"a material index outside the world's list",
         [](BspWorld& w) { w.nodes[4].sector.triangles[1].materialIndex = 1; }, nullptr},
        {"a sector whose arrays overrun its chunk", nullptr,
         [](Bytes& b) {
             const std::int64_t sector = FindChunk(b, kChunkAtomicSector);
             // Room for the struct's header, its 44 bytes and only 8 more, too little for the
             // arrays of four vertices and two triangles.
             SetWord(b, sector + 4, 12 + 44 + 8);
         }},
        {"a child flag other than 0 or 1", nullptr,
         [](Bytes& b) { SetWord(b, FindChunk(b, kChunkPlaneSector) + 24 + 8, 2); }},
        {"a longer world struct", nullptr, [](Bytes& b) { LengthenStruct(b, kChunkWorld); }},
        {"a longer plane struct", nullptr, [](Bytes& b) { LengthenStruct(b, kChunkPlaneSector); }},
        {"a longer sector struct", nullptr, [](Bytes& b) { LengthenStruct(b, kChunkAtomicSector); }},
        {"a truncated file", nullptr, [](Bytes& b) { b.resize(b.size() - 40); }},
        {"a native world announcing more triangles than its sectors hold",
         [](BspWorld& w) { w.flags |= kGeometryNative; }, [](Bytes& b) { SetStructWord(b, 4, 0x400000); }},
    };
    // The first world read settles the blocks the engine keeps from one read to the next; the counts
    // are compared from then on.
    WorldDestroy(ReadWorld(WriteBsp(Three())));
    for (const BrokenWorld& c : cases) {
        // Each case starts from an unbroken description, so faults do not add up.
        BspWorld description = Three();
        if (c.describe) {
            c.describe(description);
        }
        Bytes bytes = WriteBsp(description);
        if (c.breakBytes) {
            c.breakBytes(bytes);
        }
        const LiveObjects before = CountLiveObjects();
        // Holds the largest block asked for, so it is cleared to measure this read alone.
        Memory().largest = 0;
        World* world = ReadWorld(bytes);
        EXPECT_EQ(world, nullptr) << c.rule;
        // Totals are checked against the stream before the one allocation is made, which a file of a
        // few hundred bytes keeps small.
        EXPECT_LT(Memory().largest, 64 * bytes.size()) << c.rule;
        // The expectations do not stop the loop, so a world accepted by mistake is freed to keep
        // the counts right for the cases after it.
        if (world) {
            WorldDestroy(world);
        }
        EXPECT_NE(TakeError().code, 0u) << c.rule;
        EXPECT_EQ(CountLiveObjects(), before) << c.rule;
    }
}

TEST_F(WorldStreamTest, ShorterStructsReadAsZeroes)
{
    Bytes bytes = WriteBsp(Three());
    // The first sector chunk is the west one, a direct child of the root, so only one plane chunk
    // encloses it.
    const std::int64_t sector = FindChunk(bytes, kChunkAtomicSector);
    ASSERT_EQ(WordAt(bytes, sector + 12 + 4), 44u);
    // The two reserved words at the sector struct's end dropped: 36 bytes remain.
    bytes.erase(bytes.begin() + sector + 24 + 36, bytes.begin() + sector + 24 + 44);
    // The struct, the sector, the root plane and the world each enclose the removed bytes, so all
    // four sizes drop by 8. One left as it was would make the reader run past that chunk's end.
    SetWord(bytes, sector + 16, 36);
    SetWord(bytes, sector + 4, WordAt(bytes, sector + 4) - 8);
    const std::int64_t plane = FindChunk(bytes, kChunkPlaneSector);
    SetWord(bytes, plane + 4, WordAt(bytes, plane + 4) - 8);
    SetWord(bytes, 4, WordAt(bytes, 4) - 8);
    World* world = ReadWorld(bytes);
    ASSERT_NE(world, nullptr);
    // The box still reads correctly, so the shorter struct has not shifted the fields that remain.
    EXPECT_EQ(SectorsOf(world)[0]->box.sup.x, 2.0f);
    WorldDestroy(world);
}

}  // namespace

}  // namespace ox::test
