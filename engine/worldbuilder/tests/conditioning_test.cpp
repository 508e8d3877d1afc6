// Conditioning as a build runs it: angle-weighted normals, the hook and the parameter words that
// switch them; and the single geometry built from an import.

#include <cmath>

#include "builder_fixture.h"
#include "engine/worldbuilder/conditioning_mesh.h"
#include "engine/worldbuilder/world_builder.h"

namespace ox::test {
namespace {

// Checks conditioning at two depths. The first three tests turn an import into a conditioning mesh
// and call the normal computation directly; the later ones run complete builds through
// WorldImportCreateWorld or WorldImportCreateGeometry and read the outcome from the world or
// geometry. The mesh is an object apart from its import, so the tests that use this helper destroy
// both. The installed hook and its run counter are shared state outside the parameters, which
// makes the order of builds in the hook test matter.
ConditioningMesh* MeshOf(WorldImport* import)
{
    return ConditioningMeshFromImport(import, 1);
}

// Compares component by component without normalising first, so a normal of the right direction
// but the wrong length fails too.
void ExpectNormal(const Vector3& normal, const Vector3& expected)
{
    EXPECT_NEAR(normal.x, expected.x, 1e-5f);
    EXPECT_NEAR(normal.y, expected.y, 1e-5f);
    EXPECT_NEAR(normal.z, expected.z, 1e-5f);
}

TEST_F(BuilderTest, FlatSquareGetsItsFaceNormalAtEveryVertex)
{
    WorldImport* import = MakeImport(1);
    for (const Vector3& p : {Vector3{0, 0, 0}, Vector3{0, 0, 1}, Vector3{1, 0, 1}, Vector3{1, 0, 0}}) {
        // AddVertex already sets the normal up, which is the answer expected below. The slanted
        // value makes sure that a computation that did nothing would fail.
        AddVertex(import, p);
        import->vertices[import->vertexCount - 1].normal = Vector3{0.3f, 0.3f, 0.3f};
    }
    AddTriangle(import, 0, 0, 1, 2);
    AddTriangle(import, 0, 0, 2, 3);
    ConditioningMesh* mesh = MeshOf(import);
    ASSERT_NE(mesh, nullptr);
    ConditioningComputeNormals(mesh);
    // Vertices 0 and 2 lie in both triangles, 1 and 3 in one. Both faces point to (0, 1, 0), so
    // sharing must change neither direction nor length.
    for (std::int32_t i = 0; i < 4; ++i) {
        ExpectNormal(mesh->vertices[i].normal, Vector3{0, 1, 0});
    }
    ConditioningMeshDestroy(mesh);
    WorldImportDestroy(import);
}

TEST_F(BuilderTest, CubeCornerGetsTheMeanOfItsThreeFaces)
{
    WorldImport* import = MakeBoxImport(2.0f);
    ConditioningMesh* mesh = MeshOf(import);
    ASSERT_NE(mesh, nullptr);
    ConditioningComputeNormals(mesh);
    // Three perpendicular unit normals add up to a vector like (1, 1, 1) of length √3, so each
    // component is 1 / √3, about 0.577. Weighting by angle matters here: a face adds 90 degrees at
    // a corner whether one triangle or two meet there.
    const float third = 1.0f / std::sqrt(3.0f);
    // Corner 0 lies at the origin, corner 7 at (2, 2, 2); the faces point outwards.
    ExpectNormal(mesh->vertices[0].normal, Vector3{-third, -third, -third});
    ExpectNormal(mesh->vertices[7].normal, Vector3{third, third, third});
    ConditioningMeshDestroy(mesh);
    WorldImportDestroy(import);
}

TEST_F(BuilderTest, VertexOfOnlyZeroAreaPolygonsKeepsAZeroNormal)
{
    WorldImport* import = MakeImport(1);
    // The corners lie on one line, so the cross product of the edges is zero and gives no
    // direction.
    AddLooseTriangle(import, 0, Vector3{0, 0, 0}, Vector3{1, 0, 0}, Vector3{2, 0, 0});
    ConditioningMesh* mesh = MeshOf(import);
    ASSERT_NE(mesh, nullptr);
    ConditioningComputeNormals(mesh);
    // Zero is the required answer; a NaN from dividing by a zero length would fail the comparison.
    ExpectNormal(mesh->vertices[1].normal, Vector3{0, 0, 0});
    ConditioningMeshDestroy(mesh);
    WorldImportDestroy(import);
}

// The hook is a plain function without a context argument, so it reports through this counter.
std::int32_t hookRuns = 0;

// Lifts every vertex by one unit, so that the built world shows the hook ran.
ConditioningMesh* LiftingHook(ConditioningMesh* mesh)
{
    ++hookRuns;
    for (std::int32_t i = 0; i < mesh->vertexCount; ++i) {
        mesh->vertices[i].position.y += 1.0f;
    }
    return mesh;
}

TEST_F(BuilderTest, HookRunsOnlyWhenInstalledAndSwitchedOn)
{
    WorldImport* import = MakeTerrainImport(6);
    WorldImportParameters parameters;
    WorldImportParametersInit(&parameters);
    // This world and the next are built before the test installs its hook. Their equal bytes show
    // that the parameter word alone changes nothing.
    World* plain = WorldImportCreateWorld(import, &parameters);
    parameters.runConditioningHook = 0;
    World* withoutWord = WorldImportCreateWorld(import, &parameters);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(withoutWord, nullptr);
    EXPECT_EQ(WorldBytes(plain), WorldBytes(withoutWord));

    ConditioningSetHook(&LiftingHook);
    EXPECT_EQ(ConditioningGetHook(), &LiftingHook);
    hookRuns = 0;
    // The word is still 0 from the second build, so the installed hook must be passed over.
    World* skipped = WorldImportCreateWorld(import, &parameters);
    EXPECT_EQ(hookRuns, 0);
    parameters.runConditioningHook = 1;
    World* lifted = WorldImportCreateWorld(import, &parameters);
    EXPECT_EQ(hookRuns, 1);
    ASSERT_NE(lifted, nullptr);
    EXPECT_FLOAT_EQ(lifted->box.sup.y, plain->box.sup.y + 1.0f);
    EXPECT_FLOAT_EQ(skipped->box.sup.y, plain->box.sup.y);
    for (World* world : {plain, withoutWord, skipped, lifted}) {
        WorldDestroy(world);
    }
    WorldImportDestroy(import);
}

TEST_F(BuilderTest, WorldNormalsComeFromTheGeometryWhenComputed)
{
    // The import's normals point down; computed ones point up from the counter-clockwise grid.
    WorldImport* import = MakeTerrainImport(2);
    for (std::int32_t i = 0; i < import->vertexCount; ++i) {
        import->vertices[i].normal = Vector3{0, -1, 0};
    }
    WorldImportParameters parameters;
    WorldImportParametersInit(&parameters);
    World* computed = WorldImportCreateWorld(import, &parameters);
    parameters.computeNormals = 0;
    World* kept = WorldImportCreateWorld(import, &parameters);
    ASSERT_NE(computed, nullptr);
    ASSERT_NE(kept, nullptr);
    // The grid of 2 × 2 cells has only 8 triangles, so the root is itself a sector and can be read
    // without walking a tree. Sector normals are small integers: the bound of 100 leaves room for
    // the slope of the height field, while a kept -1 is stored as exactly -128.
    EXPECT_GT(AsWorldSector(computed->root)->normals[0].y, 100);
    EXPECT_EQ(AsWorldSector(kept->root)->normals[0].y, -128);
    WorldDestroy(computed);
    WorldDestroy(kept);
    WorldImportDestroy(import);
}

TEST_F(BuilderTest, SingleGeometryHoldsTheImportTrianglesWithVerticesSplitByMaterial)
{
    WorldImport* import = MakeBoxImport(2.0f);
    WorldImportParameters parameters;
    WorldImportParametersInit(&parameters);
    Geometry* geometry = WorldImportCreateGeometry(import, &parameters);
    ASSERT_NE(geometry, nullptr);
    EXPECT_EQ(geometry->triangleCount, 12);
    EXPECT_EQ(geometry->materials.count, 2);
    // Material 0 has the faces towards the origin, material 1 the others: the two corners on the
    // diagonal touch one material, the six others both.
    EXPECT_EQ(geometry->vertexCount, 14);
    // The engine's spheres carry a small margin.
    EXPECT_NEAR(geometry->morphTargets[0].boundingSphere.radius, std::sqrt(3.0f), 0.01f);
    // The cube spans 0 to 2, so its centre is at 1, and the radius above is half the diagonal of
    // 2√3.
    EXPECT_FLOAT_EQ(geometry->morphTargets[0].boundingSphere.center.y, 1.0f);
    std::int32_t perMaterial[2] = {0, 0};
    for (std::int32_t t = 0; t < geometry->triangleCount; ++t) {
        ++perMaterial[geometry->triangles[t].materialIndex];
    }
    // Each material covers three faces of two triangles.
    EXPECT_EQ(perMaterial[0], 6);
    EXPECT_EQ(perMaterial[1], 6);
    GeometryDestroy(geometry);
    WorldImportDestroy(import);
}

}  // namespace
}  // namespace ox::test
