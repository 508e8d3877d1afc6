/*
 * Checks how instanced geometry is saved as native data, read back and drawn. NativeGeometryBytes
 * instances a one-quad grid and writes it to memory; a test then finds the native data plug-in's
 * chunk in those bytes, checks or overwrites words at the offsets NativeLayout gives, and hands
 * the bytes to ReadGeometry. An accepted geometry is checked through the record on its resource
 * entry and in some tests drawn by an atomic of the fixture's world, while a refused one has to
 * leave an error and no live objects. Two tests read nothing back and check the sizes reported for
 * writing instead.
 */
#include <cstring>
#include <functional>

#include "engine/core/chunk.h"
#include "engine/core/frame.h"
#include "engine/world/atomic.h"
#include "engine/world/geometry.h"
#include "engine/world/instance_layout.h"
#include "engine/world/instanced_geometry.h"
#include "engine/world/material.h"
#include "engine/world/mesh.h"
#include "engine/world/native_data.h"
#include "engine/world/world.h"
#include "engine/world/world_ids.h"
#include "engine/world/world_membership.h"
#include "world_scene_fixture.h"

namespace ox::test {

namespace {

// Where the parts of a written geometry's native data lie.
struct NativeLayout {
    std::int64_t chunk;  // the plug-in's sub-chunk header
    // Two 12-byte chunk headers come first, the plug-in's and that of the struct inside it, so the
    // payload starts at chunk + 24.
    std::int64_t Platform() const { return chunk + 24; }
    std::int64_t Size() const { return chunk + 28; }
    // The fixed part of the record is 16 words long: word 15, the vertex count, lies at chunk +
    // 92, and the mesh entries start right behind it at chunk + 96.
    std::int64_t RecordWord(int word) const { return chunk + 32 + 4 * word; }
    // A mesh entry takes nine words. The material index of mesh 0 is word 2, at chunk + 32 + 64 +
    // 8 = chunk + 104.
    std::int64_t MeshWord(int mesh, int word) const { return chunk + 32 + 64 + 36 * mesh + 4 * word; }
};

class NativeDataTest : public ThreeSectorSceneTest {
protected:
    NativeDataTest() : ThreeSectorSceneTest(kGeometryTextured) {}
    void SetUp() override
    {
        // A fatal assertion leaves just the function it stands in, so the wrapper is needed to
        // stop here before AddCamera uses a world that was not made.
        ASSERT_NO_FATAL_FAILURE(ThreeSectorSceneTest::SetUp());
        m_camera = AddCamera(m_world, Vector3{0, 40, 0}, true);
    }

    // The bytes of a one-quad geometry made native by instancing it, with one material or none.
    Bytes NativeGeometryBytes(std::uint32_t flags = kGeometryTextured, bool withMaterial = true)
    {
        Material* material = withMaterial ? MaterialCreate() : nullptr;
        Geometry* grid = MakeGrid(1, 1, flags | kGeometryNormals | kGeometryPositions, material);
        if (material) {
            // The grid's material list holds a reference of its own, so the one from creation can
            // go; the atomic does the same for the grid below.
            MaterialDestroy(material);
        }
        Atomic* atomic = AtomicCreate();
        AtomicSetGeometry(atomic, grid, 0);
        GeometryDestroy(grid);
        EXPECT_TRUE(AtomicInstance(atomic));
        // The callers do not pass kGeometryNative; instancing sets it. The geometry is reached
        // through the atomic from here on, because the reference behind grid has been given up.
        EXPECT_NE(atomic->geometry->format & kGeometryNative, 0u);
        const Bytes bytes =
            WriteBytes([atomic](Stream* stream) { return GeometryStreamWrite(atomic->geometry, stream) != nullptr; });
        AtomicDestroy(atomic);
        return bytes;
    }

    // Answers null both when there is no geometry chunk and when the reader refuses it. The caller
    // owns the geometry it gets.
    static Geometry* ReadGeometry(const Bytes& bytes)
    {
        return ReadBytes(bytes, [](Stream* stream) -> Geometry* {
            return StreamFindChunk(stream, kChunkGeometry, nullptr, nullptr) ? GeometryStreamRead(stream) : nullptr;
        });
    }

    // Draws the geometry through an atomic of the world; answers the atomic.
    Atomic* DrawGeometry(Geometry* geometry)
    {
        Atomic* atomic = AddGridAtomic(m_world, Vector3{-8, 0, -8});
        // The atomic takes its own reference, so a caller may destroy its geometry right after the
        // draw.
        AtomicSetGeometry(atomic, geometry, 0);
        EXPECT_TRUE(DrawFrame(m_camera, m_world));
        return atomic;
    }

    Camera* m_camera = nullptr;
};

TEST_F(NativeDataTest, ANativeGeometryRoundTripsAndDrawsItsStoredRecord)
{
    const Bytes bytes = NativeGeometryBytes();
    const NativeLayout at{FindChunk(bytes, kPluginIdNativeData)};
    ASSERT_GE(at.chunk, 0);
    EXPECT_EQ(WordAt(bytes, at.Platform()), kNativeDataPlatform);
    // By the offsets in NativeLayout this is 64 + 36 = 100 bytes for the one mesh.
    EXPECT_EQ(WordAt(bytes, at.Size()), kNativeRecordFixedSize + kNativeMeshDrawSize);
    // No device reference reaches the file; a present stream's buffer word is 1.
    EXPECT_EQ(WordAt(bytes, at.RecordWord(2)), 0u) << "index buffer";
    EXPECT_EQ(WordAt(bytes, at.RecordWord(4)), 1u) << "stream 0";
    EXPECT_EQ(WordAt(bytes, at.RecordWord(8)), 0u) << "stream 1";
    EXPECT_EQ(WordAt(bytes, at.RecordWord(13)), 0u) << "declaration";
    EXPECT_EQ(WordAt(bytes, at.MeshWord(0, 2)), 0u) << "the material's index";

    Geometry* geometry = ReadGeometry(bytes);
    ASSERT_NE(geometry, nullptr);
    // A native geometry comes back without a position array; its vertices are in the record's
    // stream.
    EXPECT_EQ(geometry->morphTargets[0].positions, nullptr);
    const InstancedGeometry* record = InstancedGeometryOf(geometry->resourceEntry);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->streams[0].managed, 1) << "one morph target: a managed range";
    // The file holds index 0, which the reader has to turn back into a pointer from the geometry's
    // own material list.
    EXPECT_EQ(InstancedGeometryMeshes(record)[0].material, geometry->materials.materials[0]);
    DrawGeometry(geometry);
    GeometryDestroy(geometry);
    // Three draws come from the world's sectors and one from the atomic, whose draw is the last.
    ASSERT_EQ(m_drawn.size(), 4u);
    float position[3];
    const d3d9::StreamVertices& drawn = m_drawn.back().streams.at(0);
    // One stride into the stream is vertex 1. The bytes are copied out because raw vertex data
    // promises no alignment for floats.
    std::memcpy(position, drawn.vertices.data() + drawn.stride, sizeof position);
    EXPECT_EQ(position[0], 1.0f) << "the grid's second vertex";
}

TEST_F(NativeDataTest, ANativeGeometryWithoutMaterialsReadsBackWithoutThem)
{
    const Bytes bytes = NativeGeometryBytes(kGeometryTextured, false);
    const NativeLayout at{FindChunk(bytes, kPluginIdNativeData)};
    ASSERT_GE(at.chunk, 0);
    EXPECT_EQ(static_cast<std::int32_t>(WordAt(bytes, at.MeshWord(0, 2))), kNoMaterialIndex);
    Geometry* geometry = ReadGeometry(bytes);
    ASSERT_NE(geometry, nullptr);
    EXPECT_EQ(geometry->materials.count, 0);
    EXPECT_EQ(InstancedGeometryMeshes(InstancedGeometryOf(geometry->resourceEntry))[0].material, nullptr);
    GeometryDestroy(geometry);
}

TEST_F(NativeDataTest, AReadRecordBindsNoVertexShaderWhateverTheFileHeld)
{
    Bytes bytes = NativeGeometryBytes();
    const NativeLayout at{FindChunk(bytes, kPluginIdNativeData)};
    // These two words stand where the record in memory keeps device pointers. Nonzero values show
    // that the reader replaces them: taken as they are, the draw below would use them as
    // addresses.
    SetWord(bytes, at.MeshWord(0, 4), 0x12345678u);
    SetWord(bytes, at.RecordWord(2), 0x9ABCDEF0u);
    Geometry* geometry = ReadGeometry(bytes);
    ASSERT_NE(geometry, nullptr);
    EXPECT_EQ(InstancedGeometryMeshes(InstancedGeometryOf(geometry->resourceEntry))[0].vertexShader, nullptr);
    DrawGeometry(geometry);
    GeometryDestroy(geometry);
    for (const d3d9::RecordedCall& call : Null().Calls().Named("SetVertexShader")) {
        EXPECT_EQ(call.arguments.at(0), 0u);
    }
}

TEST_F(NativeDataTest, AMorphingGeometryGetsBuffersOfItsOwn)
{
    Bytes bytes = NativeGeometryBytes();
    // A second morph target without arrays: a 24-byte target record at the struct's end.
    const std::int64_t structAt = FindChunk(bytes, kChunkGeometry) + 12;
    // The size is read before it is changed, since it also gives the place where the new target
    // goes. A chunk's size word lies 4 bytes into its header.
    const std::uint32_t structSize = WordAt(bytes, structAt + 4);
    // The struct's payload starts 12 bytes after its header, and its fourth word counts the morph
    // targets.
    SetWord(bytes, structAt + 12 + 12, 2);
    bytes.insert(bytes.begin() + structAt + 12 + structSize, 24, 0);
    SetWord(bytes, structAt + 4, structSize + 24);
    // The geometry chunk encloses the struct, so its size grows by the same 24 bytes; otherwise
    // the chunks behind the struct would run past its end. Nothing encloses the geometry chunk
    // here, so no further size needs changing.
    SetWord(bytes, FindChunk(bytes, kChunkGeometry) + 4, WordAt(bytes, FindChunk(bytes, kChunkGeometry) + 4) + 24);
    Geometry* geometry = ReadGeometry(bytes);
    ASSERT_NE(geometry, nullptr);
    ASSERT_EQ(geometry->morphTargetCount, 2);
    // The same bytes with one morph target give 1 here, as the round trip test checks.
    EXPECT_EQ(InstancedGeometryOf(geometry->resourceEntry)->streams[0].managed, 0);
    GeometryDestroy(geometry);
}

TEST_F(NativeDataTest, OnlySectorsOfANativeWorldWriteTheirRecords)
{
    // The draw gives the sectors their records. Without it the sizes below would be 0 merely
    // because there is nothing to write.
    ASSERT_TRUE(DrawFrame(m_camera, m_world));
    for (WorldSector* sector : SectorsOf(m_world)) {
        EXPECT_NE(sector->resourceEntry, nullptr);
        EXPECT_EQ(WorldSectorNativeDataStreamGetSize(sector, 0, 0), 0);
    }
    EXPECT_EQ(FindChunk(WriteWorld(m_world), kPluginIdNativeData), -1);
}

TEST_F(NativeDataTest, ARecordWithoutIndicesStoresNoIndexBlock)
{
    Material* material = MaterialCreate();
    Geometry* grid = MakeGrid(1, 1, kGeometryNormals | kGeometryPositions, material);
    MaterialDestroy(material);
    // The replacement header has one mesh and no room for indices; the mesh counts 3 vertices and
    // its index pointer is null.
    MeshHeader* unindexed = MeshHeaderCreate(kMeshHeaderUnindexed, 1, 0);
    *MeshHeaderMeshes(unindexed) = Mesh{nullptr, 3, grid->materials.materials[0]};
    // The grid owns its mesh header, so the old one is destroyed before the pointer is replaced.
    MeshHeaderDestroy(grid->meshes);
    grid->meshes = unindexed;
    Atomic* atomic = AtomicCreate();
    AtomicSetGeometry(atomic, grid, 0);
    GeometryDestroy(grid);
    ASSERT_TRUE(AtomicInstance(atomic));
    const InstancedGeometry* record = InstancedGeometryOf(atomic->geometry->resourceEntry);
    ASSERT_EQ(record->indexBuffer, nullptr);
    InstanceLayout layout{};
    ASSERT_TRUE(InstanceLayoutRead(record->declaration, &layout));
    // The 24 bytes are the struct's 12-byte header and the words for platform, record size and
    // element count. Elements take 8 bytes apiece, with one more for the end element, and the two
    // stream entries take 16 each, present or not. No term stands for indices, which is the point
    // of the test.
    const std::int32_t expected =
        static_cast<std::int32_t>(24 + kNativeRecordFixedSize + kNativeMeshDrawSize + 8 * (layout.count + 1) + 2 * 16 +
                                  record->streams[0].stride * record->vertexCount);
    EXPECT_EQ(record->indexCount, 0u);
    EXPECT_EQ(GeometryNativeDataStreamGetSize(atomic->geometry, 0, 0), expected);
    AtomicDestroy(atomic);
}

// One way to spoil good bytes: the text names the broken rule in failure messages, and the
// function edits a copy in place.
struct BrokenNative {
    const char* rule;
    std::function<void(Bytes&, const NativeLayout&)> breakBytes;
};

// The element words follow the record; the first element's second word holds its type.
std::int64_t ElementWord(const Bytes& bytes, const NativeLayout& at, int element, int word)
{
    // The element count sits between the record and the elements, so element 0 with word -1
    // addresses it.
    return at.RecordWord(0) + WordAt(bytes, at.Size()) + 4 + 8 * element + 4 * word;
}

TEST_F(NativeDataTest, BrokenNativeDataIsRefusedAndLeavesNothing)
{
    // An element's first word packs the stream in its low 16 bits and the byte offset in its high
    // 16: 0xFF is stream 255, Direct3D 9's end marker, 0x00200000 is offset 32 in stream 0, and 1
    // is offset 0 in stream 1. Adding 36 to the record size claims one mesh entry too many. The
    // overlong struct gets the size of the plug-in's whole payload, 12 too large because the
    // struct's own header lies inside it.
    const BrokenNative cases[] = {
        {"a platform other than 9", [](Bytes& b, const NativeLayout& at) { SetWord(b, at.Platform(), 8); }},
        {"a record size that is not the owner's",
         [](Bytes& b, const NativeLayout& at) { SetWord(b, at.Size(), WordAt(b, at.Size()) + 36); }},
        {"a mesh count that is not the owner's",
         [](Bytes& b, const NativeLayout& at) { SetWord(b, at.RecordWord(1), 2); }},
        {"no element", [](Bytes& b, const NativeLayout& at) { SetWord(b, ElementWord(b, at, 0, -1), 0); }},
        {"more than twenty elements",
         [](Bytes& b, const NativeLayout& at) { SetWord(b, ElementWord(b, at, 0, -1), 21); }},
        {"an end element that is not last",
         [](Bytes& b, const NativeLayout& at) { SetWord(b, ElementWord(b, at, 0, 0), 0xFF); }},
        {"an element outside its stride",
         [](Bytes& b, const NativeLayout& at) { SetWord(b, ElementWord(b, at, 1, 0), 0x00200000); }},
        {"an element of a stream that is not there",
         [](Bytes& b, const NativeLayout& at) { SetWord(b, ElementWord(b, at, 1, 0), 1); }},
        {"an index count beyond the chunk",
         [](Bytes& b, const NativeLayout& at) { SetWord(b, at.RecordWord(14), 0x40000000); }},
        {"a vertex count beyond the chunk",
         [](Bytes& b, const NativeLayout& at) { SetWord(b, at.RecordWord(15), 0x10000); }},
        {"a mesh's indices beyond the index buffer",
         [](Bytes& b, const NativeLayout& at) { SetWord(b, at.MeshWord(0, 7), 1); }},
        {"a mesh's vertex range beyond the vertices",
         [](Bytes& b, const NativeLayout& at) { SetWord(b, at.MeshWord(0, 1), 1); }},
        {"more primitives than the mesh's indices make",
         [](Bytes& b, const NativeLayout& at) { SetWord(b, at.MeshWord(0, 8), 3); }},
        {"an index outside the mesh's vertex range",
         [](Bytes& b, const NativeLayout& at) { SetWord(b, at.MeshWord(0, 6), 2); }},
        {"primitive type 0", [](Bytes& b, const NativeLayout& at) { SetWord(b, at.RecordWord(3), 0); }},
        {"primitive type 7", [](Bytes& b, const NativeLayout& at) { SetWord(b, at.RecordWord(3), 7); }},
        {"a material index outside the list",
         [](Bytes& b, const NativeLayout& at) { SetWord(b, at.MeshWord(0, 2), 1); }},
        {"a stride of 0",
         [](Bytes& b, const NativeLayout& at) {
             // Counted from the end of the file: stream 1's empty 16-byte entry, then the vertices
             // (stride times vertex count), then stream 0's 16-byte entry. The stride is 8 bytes
             // into that entry.
             const std::int64_t stream0 = static_cast<std::int64_t>(b.size()) - 16 -
                                          WordAt(b, at.RecordWord(6)) * WordAt(b, at.RecordWord(15)) - 16;
             SetWord(b, stream0 + 8, 0);
         }},
        {"no stream present",
         [](Bytes& b, const NativeLayout& at) {
             const std::int64_t stream0 = static_cast<std::int64_t>(b.size()) - 16 -
                                          WordAt(b, at.RecordWord(6)) * WordAt(b, at.RecordWord(15)) - 16;
             // The entry's first word tells whether the stream is there; stream 1 is already
             // absent, so clearing this one leaves none.
             SetWord(b, stream0, 0);
         }},
        {"a struct longer than the plug-in's data",
         [](Bytes& b, const NativeLayout& at) { SetWord(b, at.chunk + 16, WordAt(b, at.chunk + 4)); }},
        {"a chunk that is not a struct", [](Bytes& b, const NativeLayout& at) { SetWord(b, at.chunk + 12, 2); }},
    };
    const Bytes good = NativeGeometryBytes();
    // The unchanged bytes have to read well first, or the refusals below would prove nothing about
    // the rule each case breaks.
    Geometry* control = ReadGeometry(good);
    ASSERT_NE(control, nullptr);
    GeometryDestroy(control);
    for (const BrokenNative& c : cases) {
        // Each case starts from a fresh copy, so one edit cannot hide behind another.
        Bytes bytes = good;
        c.breakBytes(bytes, NativeLayout{FindChunk(bytes, kPluginIdNativeData)});
        const LiveObjects before = CountLiveObjects();
        Geometry* geometry = ReadGeometry(bytes);
        EXPECT_EQ(geometry, nullptr) << c.rule;
        // A geometry accepted by mistake is destroyed before the count, so the comparison below
        // reports leaks of the reader alone.
        if (geometry) {
            GeometryDestroy(geometry);
        }
        EXPECT_NE(TakeError().code, 0u) << c.rule;
        EXPECT_EQ(CountLiveObjects(), before) << c.rule;
    }
}

}  // namespace

}  // namespace ox::test
