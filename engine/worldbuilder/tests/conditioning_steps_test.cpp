// The conditioning steps on small meshes made in the test: welding with and without attributes,
// the removal of degenerate, duplicate and small polygons, unsharing, splitting by material,
// compaction, texture-coordinate limits and extents, and the clean sequence.

#include <cmath>

#include "builder_fixture.h"
#include "engine/worldbuilder/conditioning_parameters.h"
#include "engine/worldbuilder/conditioning_steps.h"

namespace ox::test {
namespace {

// Two triangles over the unit square in x-z, with their own vertices each: 0, 1, 2 and 3, 4, 5,
// where 3 and 4 lie within half a tolerance of 0 and 2.
WorldImport* TwoLooseTriangles()
{
    WorldImport* import = MakeImport(2);
    AddLooseTriangle(import, 0, Vector3{0, 0, 0}, Vector3{0, 0, 1}, Vector3{1, 0, 1});
    AddLooseTriangle(import, 0, Vector3{0.0004f, 0, 0}, Vector3{1, 0, 1.0004f}, Vector3{1, 0, 0});
    for (std::int32_t i = 0; i < import->vertexCount; ++i) {
        import->vertices[i].texCoords[0] = TexCoords{0, 0};
    }
    return import;
}

ConditioningMesh* MeshReplacingImport(WorldImport* import)
{
    ConditioningMesh* mesh = ConditioningMeshFromImport(import, 1);
    WorldImportDestroy(import);
    return mesh;
}

// A mesh of one polygon over the given corners.
ConditioningMesh* OnePolygon(const std::vector<Vector3>& positions, const std::vector<std::int32_t>& corners)
{
    WorldImport* import = MakeImport(1);
    for (const Vector3& p : positions) {
        AddVertex(import, p);
    }
    AddTriangle(import, 0, 0, 1, 2);
    ConditioningMesh* mesh = MeshReplacingImport(import);
    ConditioningPolygon& polygon = mesh->polygons[0];
    polygon.vertices =
        static_cast<std::int32_t*>(MemoryRealloc(polygon.vertices, sizeof(std::int32_t) * corners.size(), 0));
    polygon.vertexCount = static_cast<std::int32_t>(corners.size());
    std::copy(corners.begin(), corners.end(), polygon.vertices);
    return mesh;
}

TEST_F(BuilderTest, WeldJoinsVerticesWithinTheToleranceOnly)
{
    ConditioningMesh* mesh = MeshReplacingImport(TwoLooseTriangles());
    ConditioningWeld(mesh, WeldTolerances{0.001f, -1.0f, -1.0f, -1.0f});
    EXPECT_EQ(mesh->polygons[1].vertices[0], mesh->polygons[0].vertices[0]);
    EXPECT_EQ(mesh->polygons[1].vertices[1], mesh->polygons[0].vertices[2]);
    ConditioningCompact(mesh);
    EXPECT_EQ(mesh->vertexCount, 4);
    ConditioningMeshDestroy(mesh);

    mesh = MeshReplacingImport(TwoLooseTriangles());
    ConditioningWeld(mesh, WeldTolerances{0.0001f, -1.0f, -1.0f, -1.0f});
    ConditioningCompact(mesh);
    EXPECT_EQ(mesh->vertexCount, 6);
    ConditioningMeshDestroy(mesh);
}

TEST_F(BuilderTest, WeldComparesTheAttributesSwitchedOn)
{
    struct Case {
        const char* name;
        WeldTolerances tolerances;
        bool welded;
    };
    // The two vertices at the origin differ by 5 degrees of normal and by 0.1 in u.
    const Case cases[] = {
        {"positions only", {0.001f, -1.0f, -1.0f, -1.0f}, true},
        {"normals within 10 degrees", {0.001f, 10.0f, -1.0f, -1.0f}, true},
        {"normals within 1 degree", {0.001f, 1.0f, -1.0f, -1.0f}, false},
        {"texture coordinates within 0.2", {0.001f, -1.0f, 0.2f, -1.0f}, true},
        {"texture coordinates within 0.01", {0.001f, -1.0f, 0.01f, -1.0f}, false},
        {"colours", {0.001f, -1.0f, -1.0f, 0.0f}, true},
    };
    for (const Case& c : cases) {
        ConditioningMesh* mesh = MeshReplacingImport(TwoLooseTriangles());
        const float angle = 5.0f / 57.29578f;
        mesh->vertices[3].normal = Vector3{std::sin(angle), std::cos(angle), 0.0f};
        mesh->vertices[3].texCoords[0].u = 0.1f;
        ConditioningWeld(mesh, c.tolerances);
        EXPECT_EQ(mesh->polygons[1].vertices[0] == mesh->polygons[0].vertices[0], c.welded) << c.name;
        ConditioningMeshDestroy(mesh);
    }
}

TEST_F(BuilderTest, DegenerateDuplicateAndSmallPolygonsAreRemoved)
{
    // A quad with a corner on the straight edge between two others loses that corner.
    ConditioningMesh* mesh = OnePolygon({{0, 0, 0}, {0, 0, 1}, {0, 0, 2}, {2, 0, 2}, {2, 0, 0}}, {0, 1, 2, 3, 4});
    ConditioningRemoveDegeneratePolygons(mesh);
    ASSERT_EQ(mesh->polygonCount, 1);
    EXPECT_EQ(mesh->polygons[0].vertexCount, 4);
    ConditioningMeshDestroy(mesh);
    // A triangle that lost a corner to welding goes.
    mesh = OnePolygon({{0, 0, 0}, {0, 0, 1}, {1, 0, 1}}, {0, 1, 1});
    ConditioningRemoveDegeneratePolygons(mesh);
    EXPECT_EQ(mesh->polygonCount, 0);
    ConditioningMeshDestroy(mesh);

    WorldImport* import = MakeImport(1);
    AddLooseTriangle(import, 0, Vector3{0, 0, 0}, Vector3{0, 0, 1}, Vector3{1, 0, 1});
    AddTriangle(import, 0, 1, 2, 0);
    AddTriangle(import, 0, 0, 2, 1);
    AddLooseTriangle(import, 0, Vector3{5, 0, 0}, Vector3{6, 0, 0}, Vector3{7, 0, 0});
    mesh = MeshReplacingImport(import);
    ConditioningRemoveDuplicatePolygons(mesh);
    // The rotated copy goes; the reversed one faces the other way and stays.
    EXPECT_EQ(mesh->polygonCount, 3);
    ConditioningRemoveSmallPolygons(mesh, 0.0f);
    EXPECT_EQ(mesh->polygonCount, 2);
    ConditioningRemoveSmallPolygons(mesh, 0.5f);
    EXPECT_EQ(mesh->polygonCount, 0);
    ConditioningMeshDestroy(mesh);
}

TEST_F(BuilderTest, UnshareAndSplitByMaterialCopyVertices)
{
    WorldImport* import = MakeImport(2);
    for (const Vector3& p : {Vector3{0, 0, 0}, Vector3{0, 0, 1}, Vector3{1, 0, 1}, Vector3{1, 0, 0}}) {
        AddVertex(import, p);
    }
    AddTriangle(import, 0, 0, 1, 2);
    AddTriangle(import, 1, 0, 2, 3);
    ConditioningMesh* mesh = MeshReplacingImport(import);
    ConditioningSplitByMaterial(mesh);
    EXPECT_EQ(mesh->vertexCount, 6);
    EXPECT_NE(mesh->polygons[1].vertices[0], 0);
    EXPECT_EQ(mesh->vertices[mesh->polygons[1].vertices[0]].materialIndex, 1);
    ASSERT_TRUE(ConditioningUnshare(mesh));
    EXPECT_EQ(mesh->vertexCount, 6);
    ConditioningMeshDestroy(mesh);

    import = MakeImport(1);
    for (const Vector3& p : {Vector3{0, 0, 0}, Vector3{0, 0, 1}, Vector3{1, 0, 1}, Vector3{1, 0, 0}}) {
        AddVertex(import, p);
    }
    AddTriangle(import, 0, 0, 1, 2);
    AddTriangle(import, 0, 0, 2, 3);
    mesh = MeshReplacingImport(import);
    ASSERT_TRUE(ConditioningUnshare(mesh));
    EXPECT_EQ(mesh->vertexCount, 6);
    EXPECT_EQ(mesh->vertices[mesh->polygons[1].vertices[1]].position.x, 1.0f);
    ConditioningMeshDestroy(mesh);
}

TEST_F(BuilderTest, TextureCoordinatesAreShiftedByWholeUnitsIntoTheRange)
{
    ConditioningMesh* mesh = MeshReplacingImport(TwoLooseTriangles());
    for (std::int32_t i = 0; i < 3; ++i) {
        mesh->vertices[i].texCoords[0] = TexCoords{20.25f + i * 0.5f, -17.5f};
    }
    ConditioningLimitTexCoords(mesh);
    // u ran from 20.25 to 21.25: six units down brings its top within 16.
    EXPECT_FLOAT_EQ(mesh->vertices[0].texCoords[0].u, 14.25f);
    EXPECT_FLOAT_EQ(mesh->vertices[2].texCoords[0].u, 15.25f);
    EXPECT_FLOAT_EQ(mesh->vertices[1].texCoords[0].v, -15.5f);
    // The extents a material records narrow the range when asked to.
    ConditioningRecordTexCoordExtents(mesh);
    UVRange range{};
    ASSERT_TRUE(ConditioningMaterialGetUVRange(mesh->materials.materials[0], 0, &range));
    EXPECT_FLOAT_EQ(range.largestU, 15.25f);
    EXPECT_FLOAT_EQ(range.smallestV, -15.5f);
    ASSERT_TRUE(ConditioningMaterialGetUVRange(mesh->materials.materials[1], 0, &range));
    EXPECT_EQ(range.largestU, -FLT_MAX);
    ConditioningMeshDestroy(mesh);
}

TEST_F(BuilderTest, CleanMeshKeepsTheSurfaceAndSharesWeldedVertices)
{
    ConditioningMesh* mesh = MeshReplacingImport(TwoLooseTriangles());
    ASSERT_TRUE(ConditioningCleanMesh(mesh));
    EXPECT_EQ(mesh->polygonCount, 2);
    EXPECT_EQ(mesh->vertexCount, 4);
    float area = 0.0f;
    for (std::int32_t p = 0; p < mesh->polygonCount; ++p) {
        area += ConditioningPolygonArea(mesh, mesh->polygons[p]);
    }
    EXPECT_NEAR(area, 1.0f, 1e-3f);
    ConditioningMeshDestroy(mesh);
}

}  // namespace
}  // namespace ox::test
