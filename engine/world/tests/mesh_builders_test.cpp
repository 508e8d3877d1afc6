/*
 * Runs each mesh builder over a set of small triangle lists and checks that the meshes draw what
 * went in. A fixture's triangles become a build list, a builder turns that into a mesh header, and
 * the header is expanded back into triangles, which are normalised and compared as multisets, so
 * order is ignored but repeats count. The other tests pin down list reorder passes, strip lengths,
 * the order of materials, the shared empty header, the strip callback and an unlock that runs out
 * of memory. All of them share two materials made afresh for each test and addressed by the
 * numbers 0 and 1.
 */
#include <gmock/gmock.h>

#include <algorithm>
#include <array>
#include <set>
#include <string>
#include <vector>

#include "engine/world/geometry.h"
#include "engine/world/material.h"
#include "engine/world/mesh.h"
#include "world_fixture.h"

namespace ox::test {

namespace {

using Triangle = std::array<std::uint16_t, 3>;

// Ordered by material and then by vertices so that it can be a multiset key. Both operators look
// at the same fields, so two triangles are equal exactly when neither sorts before the other.
struct TaggedTriangle {
    std::int32_t material;  // the fixture's material number
    Triangle vertices;
    bool operator<(const TaggedTriangle& other) const
    {
        return material != other.material ? material < other.material : vertices < other.vertices;
    }
    bool operator==(const TaggedTriangle& other) const
    {
        return material == other.material && vertices == other.vertices;
    }
};

// Material numbers must be 0 or 1, because ListOf uses them directly as an index into m_materials.
struct MeshFixture {
    std::string name;
    std::vector<TaggedTriangle> triangles;
};

// Quads of a grid, two triangles each with the same winding; every second row of quads with
// material 1 when asked.
std::vector<TaggedTriangle> Grid(std::uint16_t columns, std::uint16_t rows, bool twoMaterials)
{
    std::vector<TaggedTriangle> triangles;
    for (std::uint16_t z = 0; z < rows; ++z) {
        for (std::uint16_t x = 0; x < columns; ++x) {
            // Vertices are numbered row by row, with columns + 1 to a row, one more than there are
            // quads. With 6 columns, the quad at x = 2, z = 1 has v(0, 0) = 1 * 7 + 2 = 9 and v(1,
            // 1) = 2 * 7 + 3 = 17.
            const auto v = [&](int dx, int dz) {
                return static_cast<std::uint16_t>((z + dz) * (columns + 1) + x + dx);
            };
            const std::int32_t material = twoMaterials && z % 2 == 1 ? 1 : 0;
            // The two triangles walk their shared diagonal in opposite directions, which is what
            // makes their winding agree: the first quad of a grid 6 wide gives 0, 7, 1 and 1, 7,
            // 8.
            triangles.push_back({material, {v(0, 0), v(0, 1), v(1, 0)}});
            triangles.push_back({material, {v(1, 0), v(0, 1), v(1, 1)}});
        }
    }
    return triangles;
}

// Triangles around vertex 0, with the rim numbered from 1. An open fan has one more rim vertex
// than spokes, so the remainder never wraps and Fan(7, false) ends with 0, 7, 8. A closed fan has
// as many as spokes, so Fan(8, true) ends with 0, 8, 1.
std::vector<TaggedTriangle> Fan(std::uint16_t spokes, bool closed)
{
    std::vector<TaggedTriangle> triangles;
    const std::uint16_t ends = closed ? spokes : spokes + 1;
    for (std::uint16_t i = 0; i < spokes; ++i) {
        triangles.push_back(
            {0, {0, static_cast<std::uint16_t>(1 + i), static_cast<std::uint16_t>(1 + (i + 1) % ends)}});
    }
    return triangles;
}

// The last two cases are the awkward ones for strips: edge 0-1 belongs to three triangles, and in
// the mixed case 0, 1, 2 and 1, 2, 3 both run from 1 to 2, so their windings disagree.
std::vector<MeshFixture> MeshFixtures()
{
    return {
        {"single triangle", {{0, {0, 1, 2}}}},
        {"two triangles sharing an edge", {{0, {0, 1, 2}}, {0, {2, 1, 3}}}},
        {"two apart", {{0, {0, 1, 2}}, {0, {3, 4, 5}}}},
        {"grid", Grid(6, 5, false)},
        {"grid of two materials", Grid(5, 4, true)},
        {"open fan", Fan(7, false)},
        {"closed fan", Fan(8, true)},
        {"tetrahedron", {{0, {0, 1, 2}}, {0, {0, 3, 1}}, {0, {1, 3, 2}}, {0, {2, 3, 0}}}},
        {"three triangles on one edge", {{0, {0, 1, 2}}, {0, {1, 0, 3}}, {0, {1, 0, 4}}, {0, {4, 0, 5}}}},
        {"mixed winding", {{0, {0, 1, 2}}, {0, {1, 2, 3}}, {0, {3, 2, 4}}, {0, {4, 5, 3}}}},
    };
}

// The data pointer is handed to the builder as it stands. keepsWinding decides how strictly the
// result is compared: with false, a triangle may come back with its corners in any order.
struct BuilderCase {
    const char* name;
    MeshBuilder builder;
    void* data;
    bool keepsWinding;
};

// The table below stores the addresses of these passes as plain void pointers, so they must
// outlive it and cannot be const.
MeshGraphPass greedyPass{&MeshGraphPassGreedy, nullptr};
MeshGraphImproverSettings improverSettings{1.0f, 8};
MeshGraphPass improvingPass{&MeshGraphPassImprove, &improverSettings};

const BuilderCase kBuilders[] = {
    {"triangle list", &MeshBuildTriangleList, nullptr, true},
    {"strips joined", &MeshBuildStripsJoined, nullptr, true},
    {"strips plain", &MeshBuildStripsPlain, nullptr, false},
    {"strips look-ahead", &MeshBuildStripsLookAhead, nullptr, true},
    {"strips look-ahead plain", &MeshBuildStripsLookAheadPlain, nullptr, false},
    {"strips exhaustive", &MeshBuildStripsExhaustive, nullptr, true},
    {"strips exhaustive plain", &MeshBuildStripsExhaustivePlain, nullptr, false},
    {"one strip per triangle", &MeshBuildOneStripPerTriangle, nullptr, true},
    {"graph, greedy", &MeshBuildStripsFromGraph, &greedyPass, false},
    {"graph, improving", &MeshBuildStripsFromGraph, &improvingPass, false},
};

// The same triangle whatever corner it starts at; with winding not kept, whatever its order.
Triangle Normalised(Triangle t, bool keepWinding)
{
    // Sorting makes all six orders of the corners equal, so 2, 1, 3 becomes 1, 2, 3 and the
    // orientation is lost.
    if (!keepWinding) {
        std::sort(t.begin(), t.end());
        return t;
    }
    // Rotating keeps the cyclic order and with it the winding: 2, 0, 1 becomes 0, 1, 2, while 2,
    // 1, 0 becomes 0, 2, 1. The strict comparisons let the loop end even when corners are equal.
    while (t[0] > t[1] || t[0] > t[2]) {
        std::rotate(t.begin(), t.begin() + 1, t.end());
    }
    return t;
}

bool Degenerate(const Triangle& t)
{
    return t[0] == t[1] || t[1] == t[2] || t[0] == t[2];
}

// The triangles a mesh draws: consecutive triples of a list, or a strip expanded with odd positions
// flipped and degenerate triangles dropped.
std::vector<Triangle> Expand(const Mesh& mesh, bool strip)
{
    std::vector<Triangle> out;
    if (!strip) {
        // The sum is on the left because the count is unsigned: indexCount - 2 would wrap to a
        // huge number for a mesh of fewer than two indices.
        for (std::uint32_t i = 0; i + 2 < mesh.indexCount; i += 3) {
            out.push_back({mesh.indices[i], mesh.indices[i + 1], mesh.indices[i + 2]});
        }
        return out;
    }
    // Each index from the third on completes a triangle, so 0, 1, 2, 3 gives 0, 1, 2 and then,
    // flipped, 2, 1, 3. The parity is that of the position in the strip, so dropped triangles
    // count towards it too.
    for (std::uint32_t k = 0; k + 2 < mesh.indexCount; ++k) {
        const std::uint16_t* s = mesh.indices + k;
        const Triangle t = k % 2 == 0 ? Triangle{s[0], s[1], s[2]} : Triangle{s[1], s[0], s[2]};
        if (!Degenerate(t)) {
            out.push_back(t);
        }
    }
    return out;
}

class MeshBuilderTest : public WorldTest {
protected:
    // The materials live strictly inside the base fixture's span: they are made after its SetUp
    // and destroyed before its TearDown.
    void SetUp() override
    {
        WorldTest::SetUp();
        for (Material*& material : m_materials) {
            material = MaterialCreate();
        }
    }
    void TearDown() override
    {
        for (Material* material : m_materials) {
            MaterialDestroy(material);
        }
        WorldTest::TearDown();
    }

    // A test that calls a builder directly must destroy the list itself afterwards; one that
    // passes it to MeshBuild must not, since the list is consumed there.
    MeshBuildList* ListOf(const std::vector<TaggedTriangle>& triangles)
    {
        MeshBuildList* list = MeshBuildListCreate(static_cast<std::int32_t>(triangles.size()));
        for (const TaggedTriangle& t : triangles) {
            const auto index = static_cast<std::uint16_t>(t.material);
            MeshBuildListAddTriangle(list, m_materials[t.material], t.vertices[0], t.vertices[1], t.vertices[2], index,
                                     0, 0, 0);
        }
        return list;
    }

    std::int32_t NumberOf(const Material* material) const { return material == m_materials[0] ? 0 : 1; }

    // The strips flag belongs to the header, so its meshes are all expanded the same way. A
    // multiset rather than a set is needed to notice a triangle drawn twice.
    std::multiset<TaggedTriangle> Drawn(MeshHeader* header, bool keepWinding) const
    {
        std::multiset<TaggedTriangle> drawn;
        const Mesh* meshes = MeshHeaderMeshes(header);
        for (std::uint16_t m = 0; m < header->meshCount; ++m) {
            for (const Triangle& t : Expand(meshes[m], (header->flags & kMeshHeaderStrips) != 0)) {
                drawn.insert({NumberOf(meshes[m].material), Normalised(t, keepWinding)});
            }
        }
        return drawn;
    }

    Material* m_materials[2] = {};
};

TEST_F(MeshBuilderTest, EveryBuilderDrawsExactlyTheInputTrianglesOfEveryFixture)
{
    for (const MeshFixture& fixture : MeshFixtures()) {
        for (const BuilderCase& builder : kBuilders) {
            SCOPED_TRACE(fixture.name + " / " + builder.name);
            MeshBuildList* list = ListOf(fixture.triangles);
            MeshHeader* header = builder.builder(list, builder.data);
            ASSERT_NE(header, nullptr);
            std::multiset<TaggedTriangle> expected;
            for (const TaggedTriangle& t : fixture.triangles) {
                expected.insert({t.material, Normalised(t.vertices, builder.keepsWinding)});
            }
            EXPECT_EQ(Drawn(header, builder.keepsWinding), expected);
            // Summed from the meshes and not worked out from the triangles, because the indices
            // that join strips count as well.
            std::uint32_t total = 0;
            for (std::uint16_t m = 0; m < header->meshCount; ++m) {
                total += MeshHeaderMeshes(header)[m].indexCount;
            }
            EXPECT_EQ(header->totalIndexCount, total);
            MeshHeaderDestroy(header);
            MeshBuildListDestroy(list);
        }
    }
}

// The list reorder takes triangles in passes that share no vertex; every triangle of a pass was
// held back because it shares a vertex with a triangle of the pass before.
TEST_F(MeshBuilderTest, TriangleListPassesShareNoVertexAndFollowTheirBlockers)
{
    for (const MeshFixture& fixture : MeshFixtures()) {
        SCOPED_TRACE(fixture.name);
        MeshBuildList* list = ListOf(fixture.triangles);
        MeshHeader* header = MeshBuildTriangleList(list, nullptr);
        ASSERT_NE(header, nullptr);
        for (std::uint16_t m = 0; m < header->meshCount; ++m) {
            // Passes are recovered from the index order alone: a triangle touching a vertex of the
            // current pass opens the next one. Reading 0, 1, 2 and then 2, 1, 3 gives two passes,
            // reading 0, 1, 2 and then 3, 4, 5 gives one.
            std::vector<std::set<std::uint16_t>> passes(1);
            std::vector<std::vector<Triangle>> passTriangles(1);
            for (const Triangle& t : Expand(MeshHeaderMeshes(header)[m], false)) {
                const bool shares =
                    std::any_of(t.begin(), t.end(), [&](std::uint16_t v) { return passes.back().count(v); });
                if (shares) {
                    passes.emplace_back();
                    passTriangles.emplace_back();
                }
                passes.back().insert(t.begin(), t.end());
                passTriangles.back().push_back(t);
            }
            // The first triangle of a pass meets this by construction, since sharing a vertex is
            // what opened the pass; the check bites on the triangles after it.
            for (std::size_t p = 1; p < passTriangles.size(); ++p) {
                for (const Triangle& t : passTriangles[p]) {
                    const bool blocked =
                        std::any_of(t.begin(), t.end(), [&](std::uint16_t v) { return passes[p - 1].count(v); });
                    EXPECT_TRUE(blocked) << "pass " << p;
                }
            }
        }
        MeshHeaderDestroy(header);
        MeshBuildListDestroy(list);
    }
}

TEST_F(MeshBuilderTest, StripsOfSmallCases)
{
    MeshHeader* single = MeshBuild(ListOf({{0, {0, 1, 2}}}), kMeshHeaderStrips);
    ASSERT_NE(single, nullptr);
    ASSERT_EQ(single->meshCount, 1);
    EXPECT_EQ(MeshHeaderMeshes(single)[0].indexCount, 3u);
    MeshHeaderDestroy(single);

    // One unbroken strip of n triangles takes n + 2 indices, so the pair needs 4 where a list
    // would need 6.
    MeshHeader* pair = MeshBuild(ListOf({{0, {0, 1, 2}}, {0, {2, 1, 3}}}), kMeshHeaderStrips);
    ASSERT_NE(pair, nullptr);
    ASSERT_EQ(pair->meshCount, 1);
    EXPECT_EQ(MeshHeaderMeshes(pair)[0].indexCount, 4u);
    EXPECT_EQ(pair->flags, kMeshHeaderStrips);
    MeshHeaderDestroy(pair);
}

TEST_F(MeshBuilderTest, TransparentMaterialsComeAfterOpaqueOnes)
{
    // The material added first is the one made transparent, so keeping the order of adding would
    // fail the test.
    m_materials[0]->color.alpha = 128;
    for (const std::uint32_t strips : {0u, kMeshHeaderStrips}) {
        MeshHeader* header = MeshBuild(ListOf({{0, {0, 1, 2}}, {1, {3, 4, 5}}}), strips);
        ASSERT_NE(header, nullptr);
        ASSERT_EQ(header->meshCount, 2);
        EXPECT_EQ(MeshHeaderMeshes(header)[0].material, m_materials[1]);
        EXPECT_EQ(MeshHeaderMeshes(header)[1].material, m_materials[0]);
        MeshHeaderDestroy(header);
    }
}

TEST_F(MeshBuilderTest, AnEmptyListGivesTheSharedEmptyHeader)
{
    MeshHeader* header = MeshBuild(MeshBuildListCreate(0), kMeshHeaderStrips);
    EXPECT_EQ(header, MeshHeaderEmpty());
    EXPECT_EQ(header->meshCount, 0);
    // Destroying the shared header must release nothing, as others, such as the empty geometry
    // below, still point at it.
    const std::int64_t live = Memory().live;
    MeshHeaderDestroy(header);
    EXPECT_EQ(Memory().live, live);

    Geometry* empty = GeometryCreateEmpty(2.0f);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->meshes, MeshHeaderEmpty());
    GeometryDestroy(empty);
}

TEST_F(MeshBuilderTest, InstalledStripBuilderIsUsedAndNullRestoresTheDefault)
{
    // Two quads make four triangles, and this builder makes a mesh of each, so the count of 4
    // shows that the installed callback ran.
    MeshSetBuildCallback(&MeshBuildOneStripPerTriangle, nullptr);
    MeshHeader* header = MeshBuild(ListOf(Grid(2, 1, false)), kMeshHeaderStrips);
    EXPECT_EQ(header->meshCount, 4);
    MeshHeaderDestroy(header);
    MeshSetBuildCallback(nullptr, nullptr);
    MeshBuilder builder = nullptr;
    MeshGetBuildCallback(&builder, nullptr);
    EXPECT_EQ(builder, &MeshBuildStripsJoined);
}

// The builder destroys its build list whether it succeeds or not; the unlock must not destroy it a
// second time when memory runs out on the way.
TEST_F(MeshBuilderTest, UnlockThatRunsOutOfMemoryDestroysTheBuildListOnce)
{
    Geometry* geometry = MakeGrid(4, 4, 0, m_materials[0]);
    ASSERT_NE(geometry, nullptr);
    bool built = false;
    // Each round grants one allocation more than the last, so the failure moves through the unlock
    // one step at a time until it succeeds. The bound of 64 ends the loop if it never does.
    for (std::int64_t granted = 0; !built && granted < 64; ++granted) {
        GeometryLock(geometry, kGeometryLockTriangles);
        Memory().failAfter = granted;
        built = GeometryUnlock(geometry) != nullptr;
        // Lifted straight after the unlock, so that the limit does not reach the next round's
        // lock.
        Memory().failAfter = -1;
        // A failed unlock must leave the geometry without meshes, so that it can be locked and
        // tried again.
        EXPECT_EQ(built, geometry->meshes != nullptr);
    }
    EXPECT_TRUE(built);
    GeometryDestroy(geometry);
}

}  // namespace

}  // namespace ox::test
