/*
 * Checks how atomics become Direct3D 9 vertex and index buffers, mainly by drawing frames on a
 * recording null device and then inspecting the result. A typical test adds a grid atomic to the
 * three-sector scene, edits its geometry or interpolator and calls DrawFrame, which builds or
 * refreshes the instanced record. It then reads the record, the vertex bytes captured in m_drawn
 * or the calls logged by Null(). Other tests call the vertex element, strip and record-creation
 * functions directly, with hand-made input. The device capabilities and the restore callback are
 * global, so a test that depends on them has to set them before the step that reads them.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "engine/core/frame.h"
#include "engine/core/resources.h"
#include "engine/d3d9/d3d9_device_reset.h"
#include "engine/d3d9/d3d9_device_services.h"
#include "engine/d3d9/d3d9_device_state.h"
#include "engine/world/atomic.h"
#include "engine/world/dynamic_geometry.h"
#include "engine/world/geometry.h"
#include "engine/world/instance_layout.h"
#include "engine/world/instanced_geometry.h"
#include "engine/world/material.h"
#include "engine/world/mesh.h"
#include "engine/world/vertex_elements.h"
#include "engine/world/world.h"
#include "engine/world/world_pipelines_module.h"
#include "world_scene_fixture.h"

namespace ox::test {

namespace {

class InstancedGeometryTest : public ThreeSectorSceneTest {
protected:
    InstancedGeometryTest() : ThreeSectorSceneTest(kGeometryTextured) {}
    void SetUp() override
    {
        // A fatal assertion in the base SetUp returns only from that function. This check stops
        // here as well, so that AddCamera does not run on a world that was never made.
        ASSERT_NO_FATAL_FAILURE(ThreeSectorSceneTest::SetUp());
        m_camera = AddCamera(m_world, Vector3{0, 40, 0}, true);
    }

    // Sets or clears one bit in each of three capability words of the global device and leaves
    // their other bits alone. Records built earlier are not touched, so call this before the draw
    // that is to build the record under test.
    static void SetCaps(bool hardware, bool streamOffsets, bool dec3n)
    {
        D3DCAPS9& caps = d3d9Device.caps;
        caps.DevCaps =
            hardware ? caps.DevCaps | D3DDEVCAPS_HWTRANSFORMANDLIGHT : caps.DevCaps & ~D3DDEVCAPS_HWTRANSFORMANDLIGHT;
        caps.DevCaps2 =
            streamOffsets ? caps.DevCaps2 | D3DDEVCAPS2_STREAMOFFSET : caps.DevCaps2 & ~D3DDEVCAPS2_STREAMOFFSET;
        caps.DeclTypes = dec3n ? caps.DeclTypes | D3DDTCAPS_DEC3N : caps.DeclTypes & ~D3DDTCAPS_DEC3N;
    }

    // A geometry with a single morph target keeps the record in its own slot. With more targets
    // each atomic has its own interpolation state, so the record hangs on the atomic instead.
    // Adding a morph target therefore changes where a test has to look.
    static InstancedGeometry* RecordOf(Atomic* atomic)
    {
        Geometry* geometry = atomic->geometry;
        return InstancedGeometryOf(geometry->morphTargetCount == 1 ? geometry->resourceEntry : atomic->resourceEntry);
    }

    // The atomic's drawn vertices of the stream, as floats.
    std::vector<float> DrawnFloats(std::size_t stream) const
    {
        // Takes the last draw of the frame, so the atomic under test must be the last thing drawn.
        // Where a stream begins with a FLOAT3 position, index 1 of the result is the y of vertex
        // 0. A stream the draw did not bind makes at() throw.
        const d3d9::DrawRecord& draw = m_drawn.back();
        const std::vector<BYTE>& bytes = draw.streams.at(stream).vertices;
        std::vector<float> floats(bytes.size() / 4);
        std::memcpy(floats.data(), bytes.data(), floats.size() * 4);
        return floats;
    }

    Camera* m_camera = nullptr;
};

// One expected element of the vertex declaration. Elements are compared in declaration order by
// stream, usage and type; byte offsets are not compared.
struct Element {
    std::uint16_t stream;
    std::uint8_t usage;
    std::uint8_t type;
};

// One device and geometry setup with the record it must produce. In the table, a geometry is
// listed as dynamic exactly when its stream 0 is not managed, and the stream offset flag is 1
// exactly when an unmanaged stream 0 is paired with a managed stream 1. A new row should be
// checked against both patterns.
struct LayoutCase {
    const char* name;
    bool hardware;
    bool streamOffsets;
    bool dec3n;
    std::int32_t morphTargets;
    // Bits for GeometrySetDynamicParts: the parts expected to change often, which may be split off
    // into a stream of their own.
    std::uint32_t dynamicParts;
    std::uint32_t flags;
    std::vector<Element> elements;
    // The length matters as well as the values: it is the number of streams that must have a
    // buffer and that the draw must bind.
    std::vector<std::uint8_t> managed;  // per stream
    std::uint32_t streamOffsetFlag;
    bool listed;  // in the dynamic-geometry list
};

TEST_F(InstancedGeometryTest, LayoutsFollowTheDeviceTheMorphTargetsAndTheDynamicParts)
{
    constexpr std::uint8_t kFloat3 = D3DDECLTYPE_FLOAT3;
    constexpr std::uint8_t kDec3n = D3DDECLTYPE_DEC3N;
    constexpr std::uint8_t kFloat2 = D3DDECLTYPE_FLOAT2;
    constexpr std::uint8_t kColor = D3DDECLTYPE_D3DCOLOR;
    // The flags of a row name only the extra parts; the grid atomic brings positions and normals
    // by itself, so every row expects both. Two rows differ in one input alone: with 0x8 dynamic
    // and prelit colours, stream offsets give managed values {0, 1} and flag 1, while the same
    // geometry without them gives {0, 0} and flag 0.
    const LayoutCase cases[] = {
        {"static geometry, one managed stream, packed normals",
         true,
         true,
         true,
         1,
         0,
         kGeometryPrelit,
         {{0, D3DDECLUSAGE_POSITION, kFloat3}, {0, D3DDECLUSAGE_NORMAL, kDec3n}, {0, D3DDECLUSAGE_COLOR, kColor}},
         {1},
         0,
         false},
        {"a device without the packed type gets float normals",
         true,
         true,
         false,
         1,
         0,
         0,
         {{0, D3DDECLUSAGE_POSITION, kFloat3}, {0, D3DDECLUSAGE_NORMAL, kFloat3}},
         {1},
         0,
         false},
        {"changing colours go to an own stream 0, the rest to a managed stream 1",
         true,
         true,
         true,
         1,
         0x8,
         kGeometryPrelit,
         {{0, D3DDECLUSAGE_COLOR, kColor}, {1, D3DDECLUSAGE_POSITION, kFloat3}, {1, D3DDECLUSAGE_NORMAL, kDec3n}},
         {0, 1},
         1,
         true},
        {"without stream offsets both streams are own buffers",
         true,
         false,
         true,
         1,
         0x8,
         kGeometryPrelit,
         {{0, D3DDECLUSAGE_COLOR, kColor}, {1, D3DDECLUSAGE_POSITION, kFloat3}, {1, D3DDECLUSAGE_NORMAL, kDec3n}},
         {0, 0},
         0,
         true},
        {"morph targets put positions and normals in stream 0",
         true,
         true,
         true,
         2,
         0,
         kGeometryTextured,
         {{0, D3DDECLUSAGE_POSITION, kFloat3}, {0, D3DDECLUSAGE_NORMAL, kDec3n}, {1, D3DDECLUSAGE_TEXCOORD, kFloat2}},
         {0, 1},
         1,
         true},
        {"a morphing geometry whose second stream gets nothing keeps one",
         true,
         true,
         true,
         2,
         0,
         0,
         {{0, D3DDECLUSAGE_POSITION, kFloat3}, {0, D3DDECLUSAGE_NORMAL, kDec3n}},
         {0},
         0,
         true},
        {"a changing part the geometry lacks leaves everything static in one managed stream",
         true,
         true,
         true,
         1,
         0x8,
         0,
         {{0, D3DDECLUSAGE_POSITION, kFloat3}, {0, D3DDECLUSAGE_NORMAL, kDec3n}},
         {1},
         0,
         false},
        {"software transform keeps everything in one managed stream",
         false,
         true,
         true,
         2,
         0x8,
         kGeometryPrelit,
         {{0, D3DDECLUSAGE_POSITION, kFloat3}, {0, D3DDECLUSAGE_NORMAL, kDec3n}, {0, D3DDECLUSAGE_COLOR, kColor}},
         {1},
         0,
         false},
        {"tangents follow the static parts",
         true,
         true,
         true,
         1,
         0x10000,
         kGeometryTextured,
         {{0, D3DDECLUSAGE_POSITION, kFloat3},
          {0, D3DDECLUSAGE_NORMAL, kDec3n},
          {0, D3DDECLUSAGE_TEXCOORD, kFloat2},
          {0, D3DDECLUSAGE_TANGENT, kDec3n}},
         {1},
         0,
         false},
    };
    for (const LayoutCase& c : cases) {
        // The capabilities are set before the atomic exists, so creating it and drawing it both
        // see the device this row describes.
        SetCaps(c.hardware, c.streamOffsets, c.dec3n);
        Atomic* atomic = AddGridAtomic(m_world, Vector3{-8, 0, -8}, c.flags);
        Geometry* geometry = atomic->geometry;
        if (c.morphTargets > 1) {
            GeometryAddMorphTarget(geometry);
        }
        GeometrySetDynamicParts(geometry, c.dynamicParts);
        // The record is built during this draw, so everything that shapes the layout has to be in
        // place by now: capabilities, morph targets and dynamic parts.
        ASSERT_TRUE(DrawFrame(m_camera, m_world)) << c.name;
        const InstancedGeometry* record = RecordOf(atomic);
        ASSERT_NE(record, nullptr) << c.name;
        InstanceLayout layout{};
        ASSERT_TRUE(InstanceLayoutRead(record->declaration, &layout)) << c.name;
        ASSERT_EQ(layout.count, c.elements.size()) << c.name;
        for (std::size_t i = 0; i < c.elements.size(); ++i) {
            EXPECT_EQ(layout.elements[i].Stream, c.elements[i].stream) << c.name << " element " << i;
            EXPECT_EQ(layout.elements[i].Usage, c.elements[i].usage) << c.name << " element " << i;
            EXPECT_EQ(layout.elements[i].Type, c.elements[i].type) << c.name << " element " << i;
        }
        // Both slots are visited even when one stream is expected, so a leftover buffer in the
        // unused slot fails the row.
        for (std::size_t s = 0; s < 2; ++s) {
            const bool present = s < c.managed.size();
            EXPECT_EQ(record->streams[s].buffer != nullptr, present) << c.name << " stream " << s;
            if (present) {
                EXPECT_EQ(record->streams[s].managed, c.managed[s]) << c.name << " stream " << s;
            }
        }
        EXPECT_EQ(record->streamOffsets, c.streamOffsetFlag) << c.name;
        EXPECT_EQ(DynamicGeometryListContains(geometry), c.listed) << c.name;
        // Every stream the declaration reads reached the draw.
        ASSERT_FALSE(m_drawn.empty()) << c.name;
        EXPECT_EQ(m_drawn.back().streams.size(), c.managed.size()) << c.name;
        // Removes this row's atomic so that the next frame draws only the atomic of its own row
        // beside the scene.
        DiscardAtomic(m_world, atomic);
    }
}

struct ElementCase {
    std::uint8_t type;
    Vector3 in;
    float out[3];
};

TEST_F(InstancedGeometryTest, EveryElementTypeReadsBackWhatItsWriterWrote)
{
    // Each row gives a type, the vector written and the three components read back. Components a
    // type does not store read as 0, as with y and z of FLOAT1. Integer types keep whole numbers,
    // while normalized ones round: 0.5 as a colour byte is 127.5, stored as 128, and comes back as
    // 128/255, about 0.502.
    const ElementCase cases[] = {
        {D3DDECLTYPE_FLOAT1, {0.5f, 0.25f, 2}, {0.5f, 0, 0}},
        {D3DDECLTYPE_FLOAT2, {0.5f, 0.25f, 2}, {0.5f, 0.25f, 0}},
        {D3DDECLTYPE_FLOAT3, {0.5f, 0.25f, 2}, {0.5f, 0.25f, 2}},
        {D3DDECLTYPE_FLOAT4, {0.5f, 0.25f, 2}, {0.5f, 0.25f, 2}},
        {D3DDECLTYPE_D3DCOLOR, {1.0f, 0.5f, 0.0f}, {1.0f, 128 / 255.0f, 0}},
        {D3DDECLTYPE_UBYTE4, {3, 200, 7}, {3, 200, 7}},
        {D3DDECLTYPE_SHORT2, {-3, 200, 7}, {-3, 200, 0}},
        {D3DDECLTYPE_SHORT4, {-3, 200, 7}, {-3, 200, 7}},
        {D3DDECLTYPE_UBYTE4N, {1.0f, 0.5f, 0.0f}, {1.0f, 128 / 255.0f, 0}},
        {D3DDECLTYPE_SHORT2N, {-0.5f, 1.0f, 0.25f}, {-0.5f, 1.0f, 0}},
        {D3DDECLTYPE_SHORT4N, {-0.5f, 1.0f, 0.25f}, {-0.5f, 1.0f, 0.25f}},
        {D3DDECLTYPE_USHORT2N, {0.5f, 1.0f, 0.25f}, {0.5f, 1.0f, 0}},
        {D3DDECLTYPE_USHORT4N, {0.5f, 1.0f, 0.25f}, {0.5f, 1.0f, 0.25f}},
        {D3DDECLTYPE_UDEC3, {1, 1000, 512}, {1, 1000, 512}},
        {D3DDECLTYPE_DEC3N, {-1.0f, 0.5f, 1.0f}, {-1.0f, 0.5f, 1.0f}},
    };
    for (const ElementCase& c : cases) {
        std::uint8_t element[16] = {};
        // The writer returns the size of one element, not the stride. Sixteen bytes hold the
        // largest type here, FLOAT4.
        EXPECT_EQ(VertexElementsWriteVectors(c.type, element, &c.in, 1, 16), VertexElementSize(c.type));
        float out[3];
        VertexElementRead3(c.type, out, element);
        for (int i = 0; i < 3; ++i) {
            // The tolerance is just above 1/255, one step of the coarsest normalized types in the
            // table.
            EXPECT_NEAR(out[i], c.out[i], 0.004f) << int{c.type} << " component " << i;
        }
        // The two-component reader must agree exactly with the first two components of the
        // three-component one, because both decode the same bytes.
        float two[2];
        VertexElementRead2(c.type, two, element);
        EXPECT_EQ(two[0], out[0]) << int{c.type};
        EXPECT_EQ(two[1], out[1]) << int{c.type};
    }
    // The half-float types are never produced: only their sizes are known.
    EXPECT_EQ(VertexElementSize(D3DDECLTYPE_FLOAT16_2), 4u);
    EXPECT_EQ(VertexElementSize(D3DDECLTYPE_FLOAT16_4), 8u);
}

TEST_F(InstancedGeometryTest, OtherWritersScaleTheirSources)
{
    const Vector3 a{0, 0, 0};
    const Vector3 b{1, 2, 4};
    float out[3];
    std::uint8_t element[12];
    // Interpolates from a to b: z is 0 + 0.25 * (4 - 0) = 1, which a float holds exactly, so the
    // comparison can be exact.
    VertexElementsWriteInterpolated(D3DDECLTYPE_FLOAT3, element, &a, &b, 0.25f, 1, 12);
    VertexElementRead3(D3DDECLTYPE_FLOAT3, out, element);
    EXPECT_EQ(out[2], 1.0f);
    // Packed normals are divided by 128, not 127: -128 becomes -1 and 64 becomes 0.5, both exact
    // in floats. By the same scale 127 would stay slightly below 1.
    const PackedNormal normal{-128, 64, 127, 0};
    VertexElementsWritePackedNormals(D3DDECLTYPE_FLOAT3, element, &normal, 1, 12);
    VertexElementRead3(D3DDECLTYPE_FLOAT3, out, element);
    EXPECT_EQ(out[0], -1.0f);
    EXPECT_EQ(out[1], 0.5f);
    const TexCoords uv{0.25f, 0.75f};
    // u and v land in the red and green channels of the colour. 0.25 * 255 is 63.75, so the value
    // read back is only close to 0.25 and needs the tolerance.
    VertexElementsWriteTexCoords(D3DDECLTYPE_D3DCOLOR, element, &uv, 1, 4);
    VertexElementRead3(D3DDECLTYPE_D3DCOLOR, out, element);
    EXPECT_NEAR(out[0], 0.25f, 0.004f);
    EXPECT_NEAR(out[1], 0.75f, 0.004f);
    const std::uint32_t colours[2] = {0xFF112233u, 0x80445566u};
    std::uint32_t words[2];
    // The source keeps red in the lowest byte and D3DCOLOR keeps blue there, so the two swap while
    // alpha and green stay: 0xFF112233 becomes 0xFF332211. The result tells whether any colour
    // written is translucent: true with the 0x80 alpha of the second colour, false when only the
    // opaque first one is written.
    EXPECT_TRUE(VertexColorsWrite(words, colours, 2, 4));
    EXPECT_EQ(words[0], 0xFF332211u);
    EXPECT_FALSE(VertexColorsWrite(words, colours, 1, 4));
    const float quad[1][4] = {{0.5f, -0.5f, 1.0f, 0.0f}};
    std::uint8_t shorts[8];
    EXPECT_EQ(VertexElementsWriteQuads(D3DDECLTYPE_SHORT4N, shorts, quad, 1, 8), 8u);
    VertexElementRead3(D3DDECLTYPE_SHORT4N, out, shorts);
    EXPECT_NEAR(out[1], -0.5f, 0.001f);
}

TEST_F(InstancedGeometryTest, CompactTypesAreTheSmallestTheDeviceAccepts)
{
    const float unitLow[3] = {-1, -0.5f, 0};
    const float unitHigh[3] = {1, 0.5f, 1};
    const float wideHigh[3] = {1, 2, 1};
    const float positiveLow[2] = {0, 0};
    const float positiveHigh[2] = {1, 0.5f};
    // A high bound of 2 lies outside the normalized range of -1 to 1, so full floats are needed
    // even when the device claims every type.
    EXPECT_EQ(VertexCompactType(unitLow, wideHigh, 3, ~0u), D3DDECLTYPE_FLOAT3);
    EXPECT_EQ(VertexCompactType(unitLow, unitHigh, 3, D3DDTCAPS_DEC3N), D3DDECLTYPE_DEC3N);
    EXPECT_EQ(VertexCompactType(unitLow, unitHigh, 3, D3DDTCAPS_SHORT4N), D3DDECLTYPE_SHORT4N);
    // An unsigned type fits because both lower bounds are 0. With the same capability word the
    // next check has a lower bound of -1, which an unsigned type cannot hold, so it falls back to
    // FLOAT2.
    EXPECT_EQ(VertexCompactType(positiveLow, positiveHigh, 2, 0x10), D3DDECLTYPE_USHORT2N);
    EXPECT_EQ(VertexCompactType(unitLow, unitHigh, 2, 0x10), D3DDECLTYPE_FLOAT2);
    EXPECT_EQ(VertexCompactType(unitLow, unitHigh, 3, 0), D3DDECLTYPE_FLOAT3);
}

TEST_F(InstancedGeometryTest, StripsBecomeSortedListsWithoutDegenerateTriangles)
{
    // Triangles (0 1 2), (1 2 2) degenerate, (2 2 3) degenerate, (2 3 4), (3 4 5) odd, reversed.
    const std::uint16_t strip[] = {10, 11, 12, 12, 13, 14, 15};
    std::uint16_t out[12];
    std::uint32_t written = 0;
    // The third argument is the lowest vertex, subtracted from every index: 12 13 14 becomes 2 3
    // 4. Seven strip indices make five triangles, two of them degenerate, which leaves three
    // triangles or nine indices.
    ASSERT_TRUE(StripToSortedList(strip, 7, 10, out, 12, &written));
    ASSERT_EQ(written, 9u);
    const std::uint16_t expected[] = {0, 1, 2, 2, 3, 4, 3, 4, 5};
    EXPECT_EQ(std::memcmp(out, expected, sizeof expected), 0);
    EXPECT_FALSE(StripToSortedList(strip, 7, 10, out, 8, &written)) << "three triangles do not fit eight indices";
}

// A mesh header of the given meshes' indices, as strips or lists.
MeshHeader* HeaderOf(const std::vector<std::vector<std::uint16_t>>& meshes, bool strips)
{
    // The header is created with room for a fixed number of indices, so the lengths of all meshes
    // are added up first. The caller owns the result and releases it with MeshHeaderDestroy.
    std::uint32_t total = 0;
    for (const auto& indices : meshes) {
        total += static_cast<std::uint32_t>(indices.size());
    }
    MeshHeader* header =
        MeshHeaderCreate(strips ? kMeshHeaderStrips : 0, static_cast<std::int32_t>(meshes.size()), total);
    // All meshes share one index area and each mesh points at its own run in it. The runs follow
    // one another without gaps, so the pointers stay valid only as long as the header does.
    std::uint16_t* next = MeshHeaderIndexArea(header);
    Mesh* mesh = MeshHeaderMeshes(header);
    for (const auto& indices : meshes) {
        std::copy(indices.begin(), indices.end(), next);
        *mesh++ = Mesh{next, static_cast<std::uint32_t>(indices.size()), nullptr};
        next += indices.size();
    }
    return header;
}

TEST_F(InstancedGeometryTest, StripsStayStripsUnlessTheyHoldMoreIndicesThanTheirList)
{
    Atomic* atomic = AddGridAtomic(m_world, Vector3{0, 0, 0});
    ResourceEntry* slot = nullptr;
    // Two triangles: a strip of four indices is shorter than the list of six and stays.
    MeshHeader* shortStrip = HeaderOf({{0, 1, 2, 3}, {}}, true);
    // The slot is a local variable standing in for an owner's resource entry. The record stays
    // tied to it, so it must be freed before the slot goes out of scope.
    InstancedGeometry* record =
        InstancedGeometryCreate(atomic, kInstanceOwnerAtomic, &slot, shortStrip, nullptr, false);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->primitiveType, D3DPT_TRIANGLESTRIP);
    EXPECT_EQ(record->indexCount, 4u);
    // A strip of n indices draws n - 2 triangles, so four indices give two.
    EXPECT_EQ(InstancedGeometryMeshes(record)[0].primitiveCount, 2u);
    // An empty mesh spans no vertices and draws nothing.
    EXPECT_EQ(InstancedGeometryMeshes(record)[1].vertexRange, 0u);
    EXPECT_EQ(InstancedGeometryMeshes(record)[1].primitiveCount, 0u);
    // Freeing the entry also clears the slot that refers to it, which lets the same slot take the
    // next record.
    ResourcesFreeEntry(slot);
    EXPECT_EQ(slot, nullptr);
    MeshHeaderDestroy(shortStrip);

    // Seven indices exceed the six of a list for the owner's two triangles, so the strip is
    // converted. Of its five triangles (1 1 2), (1 2 2), (2 2 2) and (2 2 3) are degenerate and
    // only (2 3 1) remains, which gives three indices.
    MeshHeader* longStrip = HeaderOf({{1, 1, 2, 2, 2, 3, 1}}, true);
    record = InstancedGeometryCreate(atomic, kInstanceOwnerAtomic, &slot, longStrip, nullptr, false);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->primitiveType, D3DPT_TRIANGLELIST);
    EXPECT_EQ(InstancedGeometryMeshes(record)[0].minVertex, 1u);
    // The range counts vertices inclusively: indices 1 to 3 give 3 - 1 + 1 = 3.
    EXPECT_EQ(InstancedGeometryMeshes(record)[0].vertexRange, 3u);
    EXPECT_EQ(InstancedGeometryMeshes(record)[0].indexCount, 3u);
    ResourcesFreeEntry(slot);
    MeshHeaderDestroy(longStrip);
}

TEST_F(InstancedGeometryTest, StripsHoldingMoreTrianglesThanTheirOwnerAreRefused)
{
    Atomic* atomic = AddGridAtomic(m_world, Vector3{0, 0, 0});
    ASSERT_EQ(atomic->geometry->triangleCount, 2);
    // Eight triangles in a strip of a two-triangle owner: the list would need 24 indices, the
    // converted buffer holds 6.
    MeshHeader* strips = HeaderOf({{0, 1, 2, 3, 0, 1, 2, 3, 0, 1}}, true);
    ResourceEntry* slot = nullptr;
    // Ten indices are more than the list's six, so conversion is tried and runs out of room.
    // Creation must then fail as a whole: no record, an untouched slot and an error left for
    // TakeError.
    EXPECT_EQ(InstancedGeometryCreate(atomic, kInstanceOwnerAtomic, &slot, strips, nullptr, false), nullptr);
    EXPECT_EQ(slot, nullptr);
    EXPECT_NE(TakeError().code, 0u);
    MeshHeaderDestroy(strips);
}

TEST_F(InstancedGeometryTest, ARecordIsReusedWhileItsSerialMatchesAndRebuiltWhenStaleOrEvicted)
{
    // Each drawn frame's calls are counted on their own.
    const auto indexBuffersMade = [] { return Null().Calls().Count("CreateIndexBuffer"); };
    Atomic* atomic = AddGridAtomic(m_world, Vector3{-8, 0, -8});
    ASSERT_TRUE(DrawFrame(m_camera, m_world));
    ResourceEntry* first = atomic->geometry->resourceEntry;
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(DrawFrame(m_camera, m_world));
    EXPECT_EQ(atomic->geometry->resourceEntry, first);
    EXPECT_EQ(indexBuffersMade(), 0u) << "reused";

    // New meshes carry a new serial number: the record is stale.
    GeometryLock(atomic->geometry, kGeometryLockTriangles);
    // Unlocking after a triangle lock rebuilds the meshes, and with them the serial number that
    // the record is compared against on the next draw.
    GeometryUnlock(atomic->geometry);
    ASSERT_TRUE(DrawFrame(m_camera, m_world));
    EXPECT_EQ(InstancedGeometryOf(atomic->geometry->resourceEntry)->serialNumber,
              atomic->geometry->meshes->serialNumber);
    EXPECT_EQ(indexBuffersMade(), 1u) << "rebuilt when stale";

    // Evicts the records of the whole scene, not just this atomic's, and clears the slots of their
    // owners. That is why the next frame makes four index buffers: one for the atomic and three
    // for the sectors.
    ResourcesEmptyArena();
    EXPECT_EQ(atomic->geometry->resourceEntry, nullptr);
    ASSERT_TRUE(DrawFrame(m_camera, m_world));
    EXPECT_NE(atomic->geometry->resourceEntry, nullptr);
    EXPECT_EQ(indexBuffersMade(), 4u) << "rebuilt when evicted, with the three sectors' records";
}

TEST_F(InstancedGeometryTest, LockedPartsAreRefilledAndOnlyTheirStreamsLocked)
{
    Atomic* atomic = AddGridAtomic(m_world, Vector3{-8, 0, -8}, kGeometryPrelit);
    Geometry* geometry = atomic->geometry;
    // Makes the colours the changing part, which puts them in stream 0 and leaves the positions in
    // stream 1. The checks below rely on that split.
    GeometrySetDynamicParts(geometry, kPartPrelit);
    ASSERT_TRUE(DrawFrame(m_camera, m_world));
    const InstancedGeometry* record = RecordOf(atomic);
    ASSERT_NE(record->streams[1].buffer, nullptr);

    // There is no matching unlock: drawing refills the locked parts and clears the flags itself.
    GeometryLock(geometry, kGeometryLockPositions);
    geometry->morphTargets[0].positions[0].y = 3.0f;
    // Building the record locked the colour buffer too. Those calls are dropped here so that only
    // locks made by the refill are counted.
    Null().ClearRecords();
    ASSERT_TRUE(DrawFrame(m_camera, m_world));
    EXPECT_EQ(geometry->lockFlags, 0);
    // The positions live in the static stream 1; the colour stream 0 was not touched.
    EXPECT_EQ(DrawnFloats(1)[1], 3.0f);
    std::size_t lockedColourStream = 0;
    for (const d3d9::RecordedCall& call : Null().Calls().Named("IDirect3DVertexBuffer9::Lock")) {
        // The first recorded argument is the buffer the method was called on, so this counts locks
        // of the colour buffer alone.
        lockedColourStream += call.arguments[0] == d3d9::CallArgument(record->streams[0].buffer) ? 1 : 0;
    }
    EXPECT_EQ(lockedColourStream, 0u);

    GeometryLock(geometry, 0x8);
    geometry->prelitColors[0] = 0x80FFFFFFu;
    ASSERT_TRUE(DrawFrame(m_camera, m_world));
    // The translucency of a mesh is worked out again when its colours are refilled: one vertex
    // with alpha 0x80 is enough to set it. The record is looked up afresh because the draw may
    // have replaced it.
    EXPECT_EQ(InstancedGeometryMeshes(RecordOf(atomic))[0].vertexAlpha, 1u);
}

TEST_F(InstancedGeometryTest, AMorphingAtomicIsRewrittenWhileItsInterpolatorMoves)
{
    Atomic* atomic = AddGridAtomic(m_world, Vector3{-8, 0, -8});
    Geometry* geometry = atomic->geometry;
    const std::int32_t target = GeometryAddMorphTarget(geometry);
    for (int v = 0; v < 4; ++v) {
        geometry->morphTargets[target].positions[v] = geometry->morphTargets[0].positions[v];
        // The second target is the first one lifted to y = 4, so the height of a drawn vertex
        // shows directly how far the interpolation has gone.
        geometry->morphTargets[target].positions[v].y = 4.0f;
        geometry->morphTargets[target].normals[v] = Vector3{0, 1, 0};
    }
    ASSERT_TRUE(DrawFrame(m_camera, m_world));
    EXPECT_EQ(DrawnFloats(0)[1], 0.0f);
    atomic->interpolator.endMorphTarget = static_cast<std::uint16_t>(target);
    atomic->interpolator.position = 0.5f;
    // The fields above are written directly, so the change has to be marked by hand; the dirty
    // flag is what tells the next draw to rewrite the vertices.
    atomic->interpolator.flags |= kInterpolatorDirty;
    ASSERT_TRUE(DrawFrame(m_camera, m_world));
    // Halfway from y = 0 in the start target to y = 4 in the end target is 2. Positions are in
    // stream 0 because the geometry has two morph targets.
    EXPECT_EQ(DrawnFloats(0)[1], 2.0f);
    EXPECT_EQ(atomic->interpolator.flags & kInterpolatorDirty, 0u);
}

// The grid's second target is the first mirrored in x: its tangents, along u, point the other way.
TEST_F(InstancedGeometryTest, TangentsComeFromTheStartTarget)
{
    Atomic* atomic = AddGridAtomic(m_world, Vector3{-8, 0, -8}, kGeometryTextured);
    Geometry* geometry = atomic->geometry;
    const std::int32_t mirrored = GeometryAddMorphTarget(geometry);
    for (int v = 0; v < 4; ++v) {
        const Vector3& p = geometry->morphTargets[0].positions[v];
        // u follows x and v follows z, so the tangent along u is +x in the first target. Mirroring
        // x in the second target makes it -x, and the sign alone tells which target was used.
        geometry->texCoords[0][v] = TexCoords{p.x, p.z};
        geometry->morphTargets[mirrored].positions[v] = Vector3{-p.x, p.y, p.z};
        geometry->morphTargets[mirrored].normals[v] = geometry->morphTargets[0].normals[v];
    }
    GeometrySetDynamicParts(geometry, kPartTangents);
    // Start and end are both the mirrored target, so no blending between the two directions can
    // weaken the result.
    atomic->interpolator.startMorphTarget = static_cast<std::uint16_t>(mirrored);
    atomic->interpolator.endMorphTarget = static_cast<std::uint16_t>(mirrored);
    ASSERT_TRUE(DrawFrame(m_camera, m_world));
    InstanceLayout layout{};
    ASSERT_TRUE(InstanceLayoutRead(RecordOf(atomic)->declaration, &layout));
    const D3DVERTEXELEMENT9* tangent = InstanceLayoutFind(&layout, D3DDECLUSAGE_TANGENT, 0);
    ASSERT_NE(tangent, nullptr);
    const d3d9::StreamVertices& stream = m_drawn.back().streams.at(tangent->Stream);
    float direction[3];
    // The tangent's stream, offset and type come from the declaration, because its place and
    // format depend on the device and the dynamic parts. Only the first vertex is read.
    VertexElementRead3(tangent->Type, direction, stream.vertices.data() + tangent->Offset);
    EXPECT_LT(direction[0], -0.9f);
}

// Kept at namespace scope because the device takes a plain function pointer, which cannot carry
// state of its own.
int restores = 0;

void CountRestore()
{
    ++restores;
}

TEST_F(InstancedGeometryTest, ALostDeviceHasDynamicGeometryRefilledThroughTheChainedRestoreHook)
{
    Atomic* atomic = AddGridAtomic(m_world, Vector3{-8, 0, -8}, kGeometryPrelit);
    GeometrySetDynamicParts(atomic->geometry, kPartPrelit);
    ASSERT_TRUE(DrawFrame(m_camera, m_world));
    ASSERT_TRUE(DynamicGeometryListContains(atomic->geometry));
    ASSERT_EQ(atomic->geometry->lockFlags, 0);
    // The hook chains to whatever was installed when the module attached.
    D3D9SetDeviceRestoreCallback(&CountRestore);
    // Attaching has to follow the callback's installation, because the module remembers the hook
    // it finds at that moment and calls it from its own. In the reverse order CountRestore would
    // replace the module's hook and nothing would mark the geometry.
    WorldPipelinesModuleAttach();
    restores = 0;
    // The device goes through both states in turn: first lost, then ready to be reset, which is
    // when D3D9RestoreDevice can succeed.
    Null().LoseDevice();
    Null().MakeDeviceResettable();
    ASSERT_EQ(D3D9RestoreDevice(), 1);
    EXPECT_EQ(restores, 1);
    // Unmanaged buffers lose their contents with the device. The hook therefore marks every part
    // of a listed dynamic geometry as locked, and the next draw writes it all again and clears the
    // flags.
    EXPECT_EQ(atomic->geometry->lockFlags, kGeometryLockAll);
    ASSERT_TRUE(DrawFrame(m_camera, m_world));
    EXPECT_EQ(atomic->geometry->lockFlags, 0);
    // Clearing the callback and attaching again takes CountRestore out of the chain, so that later
    // tests start with the module's hook alone.
    D3D9SetDeviceRestoreCallback(nullptr);
    WorldPipelinesModuleAttach();
}

}  // namespace

}  // namespace ox::test
