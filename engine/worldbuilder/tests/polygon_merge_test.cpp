// Polygon merging on the winged-edge structure: seams weld, coplanar neighbours of one mapping
// join unless the join would be reflex, the structure survives the growth of its arrays, and the
// merge sequence cuts what it joined into triangles again.

#include "builder_fixture.h"
#include "engine/worldbuilder/conditioning_parameters.h"
#include "engine/worldbuilder/conditioning_steps.h"
#include "engine/worldbuilder/winged_edge.h"

namespace ox::test {
namespace {

// Two triangles in the x-z plane sharing the edge from (2, 0) to (1, 1), the second reaching to
// the given corner; texture coordinates follow x and z.
ConditioningMesh* TwoTriangles(const Vector3& far, bool shareVertices)
{
    WorldImport* import = MakeImport(1);
    const std::int32_t a = AddVertex(import, Vector3{0, 0, 0});
    const std::int32_t b = AddVertex(import, Vector3{2, 0, 0});
    const std::int32_t c = AddVertex(import, Vector3{1, 0, 1});
    const std::int32_t d = AddVertex(import, far);
    // The corners get the indices 0 to 3 in the order they are added, and the half-edges follow
    // the corners, so half-edge 1 is the one from b to c that the two triangles have in common.
    AddTriangle(import, 0, a, b, c);
    if (shareVertices) {
        // The second triangle runs along the common edge from c to b, against the first one's b to
        // c. Both then face the same way and their half-edges can pair up as twins.
        AddTriangle(import, 0, c, b, d);
    } else {
        // The copies come after the far corner, so the second triangle uses the vertices 5, 4 and
        // 3. Tests that change its texture coordinates rely on these indices.
        const std::int32_t b2 = AddVertex(import, Vector3{2, 0, 0});
        const std::int32_t c2 = AddVertex(import, Vector3{1, 0, 1});
        AddTriangle(import, 0, c2, b2, d);
    }
    ConditioningMesh* mesh = ConditioningMeshFromImport(import, 1);
    // The mesh has its own copy of the geometry, so the import can go at once. The caller destroys
    // the mesh.
    WorldImportDestroy(import);
    return mesh;
}

TEST_F(BuilderTest, CoplanarTrianglesOfOneMappingJoinUnlessTheJoinIsReflex)
{
    struct Case {
        const char* name;
        Vector3 far;
        std::int32_t joined;
    };
    // In x and z the join has the corners (0,0), (2,0), far and (1,1). With far at (3,2) it turns
    // the same way at all four. With far at (4,-1) it turns the other way at (2,0), and the
    // triangles must stay apart.
    const Case cases[] = {{"convex quad", Vector3{3, 0, 2}, 1},
                          {"reflex at the shared edge's end", Vector3{4, 0, -1}, 0}};
    for (const Case& c : cases) {
        ConditioningMesh* mesh = TwoTriangles(c.far, true);
        WingedEdgeMesh winged{};
        ASSERT_TRUE(WingedEdgeBuild(&winged, mesh));
        EXPECT_EQ(winged.halfEdges.items[1].kind, kEdgeShared) << c.name;
        EXPECT_EQ(WingedEdgeMergeFaces(&winged), c.joined) << c.name;
        // Joins are made in the winged-edge structure; the mesh's polygons are brought up to date
        // by this call, so it has to come before they are read.
        ASSERT_TRUE(WingedEdgeWriteBack(&winged));
        // The join goes into the first polygon, which then has four corners. The second keeps its
        // place in the array with no corners, so code that walks the polygons after a write-back
        // must expect empty ones.
        EXPECT_EQ(mesh->polygons[0].vertexCount, c.joined ? 4 : 3) << c.name;
        EXPECT_EQ(mesh->polygons[1].vertexCount, c.joined ? 0 : 3) << c.name;
        WingedEdgeFree(&winged);
        ConditioningMeshDestroy(mesh);
    }
}

TEST_F(BuilderTest, TrianglesOfDifferentMappingsStayApart)
{
    ConditioningMesh* mesh = TwoTriangles(Vector3{3, 0, 2}, true);
    // Vertex 3 is the far corner, which the first triangle doesn't use. The shared corners stay
    // equal and the shape is the convex one that joins above, so the mapping alone keeps the
    // triangles apart.
    mesh->vertices[3].texCoords[0] = TexCoords{9.0f, 0.5f};
    WingedEdgeMesh winged{};
    ASSERT_TRUE(WingedEdgeBuild(&winged, mesh));
    EXPECT_EQ(WingedEdgeMergeFaces(&winged), 0);
    WingedEdgeFree(&winged);
    ConditioningMeshDestroy(mesh);
}

TEST_F(BuilderTest, SeamOverCopiesOfTheSameVerticesIsWelded)
{
    ConditioningMesh* mesh = TwoTriangles(Vector3{3, 0, 2}, false);
    WingedEdgeMesh winged{};
    ASSERT_TRUE(WingedEdgeBuild(&winged, mesh));
    EXPECT_EQ(winged.halfEdges.items[1].kind, kEdgeSeam);
    // The weld has to come before the merge: it turns the seam into a shared edge, and only then
    // are the triangles neighbours that can join.
    EXPECT_EQ(WingedEdgeWeldSeams(&winged), 1);
    EXPECT_EQ(winged.halfEdges.items[1].kind, kEdgeShared);
    EXPECT_EQ(WingedEdgeMergeFaces(&winged), 1);
    WingedEdgeFree(&winged);
    ConditioningMeshDestroy(mesh);
}

TEST_F(BuilderTest, WingedEdgeLinksSurviveTheGrowthOfItsArrays)
{
    // A strip of 150 quads makes the face and half-edge arrays grow past their first blocks while
    // the records already in them link to each other.
    WorldImport* import = MakeImport(1);
    for (std::int32_t i = 0; i <= 150; ++i) {
        AddVertex(import, Vector3{static_cast<float>(i), 0, 0});
        AddVertex(import, Vector3{static_cast<float>(i), 0, 1});
    }
    for (std::int32_t i = 0; i < 150; ++i) {
        // Vertex 2i lies at z 0 and 2i + 1 at z 1. The two triangles of a quad run along their
        // diagonal, 2i + 1 to 2i + 2, in opposite directions, and so do neighbouring quads along
        // their common side.
        AddTriangle(import, 0, 2 * i, 2 * i + 2, 2 * i + 1);
        AddTriangle(import, 0, 2 * i + 1, 2 * i + 2, 2 * i + 3);
    }
    ConditioningMesh* mesh = ConditioningMeshFromImport(import, 1);
    WingedEdgeMesh winged{};
    ASSERT_TRUE(WingedEdgeBuild(&winged, mesh));
    EXPECT_EQ(winged.faces.count, 300);
    for (std::int32_t h = 0; h < winged.halfEdges.count; ++h) {
        const WingedHalfEdge& edge = winged.halfEdges.items[h];
        // Links are indices into the array, so they can be followed whatever block it lives in.
        // Going to the next half-edge and back, or to the twin and back, must return to h.
        // Half-edges on the strip's outline have no twin.
        EXPECT_EQ(winged.halfEdges.items[edge.next].previous, h);
        if (edge.twin != kNoHalfEdge) {
            EXPECT_EQ(winged.halfEdges.items[edge.twin].twin, h);
        }
    }
    WingedEdgeFree(&winged);
    ConditioningMeshDestroy(mesh);
    WorldImportDestroy(import);
}

TEST_F(BuilderTest, MergeSequenceCutsTheJoinedQuadIntoTwoTrianglesAgain)
{
    ConditioningMesh* mesh = TwoTriangles(Vector3{3, 0, 2}, false);
    ASSERT_TRUE(ConditioningMergeMesh(mesh));
    EXPECT_EQ(mesh->polygonCount, 2);
    // The mesh starts with six vertices, two of them copies. The four left show that the copies
    // dropped out with the weld and that cutting the quad again brought none back.
    EXPECT_EQ(mesh->vertexCount, 4);
    float area = 0.0f;
    for (std::int32_t p = 0; p < mesh->polygonCount; ++p) {
        EXPECT_EQ(mesh->polygons[p].vertexCount, 3);
        area += ConditioningPolygonArea(mesh, mesh->polygons[p]);
    }
    // The first triangle has an area of 1 and the second of 1.5. The sum holds whichever diagonal
    // the quad is cut along.
    EXPECT_NEAR(area, 2.5f, 1e-4f);
    ConditioningMeshDestroy(mesh);
}

}  // namespace
}  // namespace ox::test

namespace ox::test {
namespace {

TEST_F(BuilderTest, JoinedStripLosesTheVerticesOnItsStraightBoundary)
{
    // Two unit squares side by side, two triangles each, all of one plane and mapping.
    WorldImport* import = MakeImport(1);
    for (std::int32_t i = 0; i <= 2; ++i) {
        AddVertex(import, Vector3{static_cast<float>(i), 0, 0});
        AddVertex(import, Vector3{static_cast<float>(i), 0, 1});
    }
    for (std::int32_t i = 0; i < 2; ++i) {
        AddTriangle(import, 0, 2 * i, 2 * i + 2, 2 * i + 1);
        AddTriangle(import, 0, 2 * i + 1, 2 * i + 2, 2 * i + 3);
    }
    for (const std::int32_t mode : {0, 1}) {
        ConditioningParameters parameters;
        ConditioningParametersInit(&parameters);
        parameters.boundaryMode = mode;
        ConditioningSetParameters(&parameters);
        // The mesh is made anew from the import for each mode, because merging and writing back
        // change it.
        ConditioningMesh* mesh = ConditioningMeshFromImport(import, 1);
        WingedEdgeMesh winged{};
        ASSERT_TRUE(WingedEdgeBuild(&winged, mesh));
        // Four triangles become one face, and each join takes away one face, so there are three.
        EXPECT_EQ(WingedEdgeMergeFaces(&winged), 3);
        ASSERT_TRUE(WingedEdgeWriteBack(&winged));
        std::int32_t corners = 0;
        for (std::int32_t p = 0; p < mesh->polygonCount; ++p) {
            corners += mesh->polygons[p].vertexCount;
        }
        // The outline has six vertices, of which (1, 0, 0) and (1, 0, 1) lie in the middle of
        // straight sides. Mode 0 drops those two and mode 1 keeps them. Emptied polygons add
        // nothing to the sum.
        EXPECT_EQ(corners, mode == 0 ? 4 : 6) << "boundary mode " << mode;
        WingedEdgeFree(&winged);
        ConditioningMeshDestroy(mesh);
    }
    WorldImportDestroy(import);
}

}  // namespace
}  // namespace ox::test

namespace ox::test {
namespace {

TEST_F(BuilderTest, SeamOneRepeatApartIsWeldedWithTheTwinSideMovedUnlessThatLeavesTheRange)
{
    struct Case {
        const char* name;
        float lowest;
        std::int32_t welded;
    };
    for (const Case& c : {Case{"within the range", -16.0f, 1}, Case{"leaving the range", 2.5f, 0}}) {
        ConditioningParameters parameters;
        ConditioningParametersInit(&parameters);
        parameters.texCoordLowest = c.lowest;
        ConditioningSetParameters(&parameters);
        ConditioningMesh* mesh = TwoTriangles(Vector3{3, 0, 2}, false);
        // The second triangle's copies of the shared corners, and its far corner, one repeat on in u.
        for (const std::int32_t vertex : {3, 4, 5}) {
            // The far corner's u goes from 3 to 4, and those of the two copies from 2 to 3 and
            // from 1 to 2. The seam's sides now differ by exactly one whole repeat.
            mesh->vertices[vertex].texCoords[0].u += 1.0f;
        }
        WingedEdgeMesh winged{};
        ASSERT_TRUE(WingedEdgeBuild(&winged, mesh));
        EXPECT_EQ(WingedEdgeWeldSeams(&winged), c.welded) << c.name;
        // Welding moves the second triangle back by 1. Its copies would land at u 2 and 1, which
        // -16 allows and 2.5 does not; when refused, the far corner keeps its 4. The move is made
        // in the mesh's own vertices, so it shows without a write-back.
        EXPECT_FLOAT_EQ(mesh->vertices[3].texCoords[0].u, c.welded ? 3.0f : 4.0f) << c.name;
        WingedEdgeFree(&winged);
        ConditioningMeshDestroy(mesh);
    }
}

}  // namespace
}  // namespace ox::test

namespace ox::test {
namespace {

TEST_F(BuilderTest, FinalCleanUpTakesAStraightSeamVertexFromBothSides)
{
    // Two rectangles over x 0..1 and 1..2, z 0..2, each a polygon of five corners with its own copy
    // of the middle of the shared edge at (1, 0, 1); their texture coordinates differ, so the seam
    // stays a seam.
    WorldImport* import = MakeImport(1);
    // The left polygon passes the common side from z 2 down to 0 and the right one from 0 up to 2,
    // so both face the same way and their half-edges run against each other.
    const Vector3 left[5] = {{0, 0, 0}, {0, 0, 2}, {1, 0, 2}, {1, 0, 1}, {1, 0, 0}};
    const Vector3 right[5] = {{1, 0, 0}, {1, 0, 1}, {1, 0, 2}, {2, 0, 2}, {2, 0, 0}};
    for (const Vector3& p : left) {
        AddVertex(import, p);
    }
    for (const Vector3& p : right) {
        // Half a repeat cannot be made up by moving one side by a whole repeat, so the weld has to
        // leave this seam alone.
        AddVertex(import, p);
        import->vertices[import->vertexCount - 1].texCoords[0].v += 0.5f;
    }
    // An import holds triangles, so these two merely provide a polygon each, whose corners are
    // replaced below. The second one's three corners even lie on one line.
    AddTriangle(import, 0, 0, 1, 2);
    AddTriangle(import, 0, 5, 6, 7);
    for (const std::int32_t mode : {0, 1}) {
        ConditioningParameters parameters;
        ConditioningParametersInit(&parameters);
        parameters.boundaryMode = mode;
        ConditioningSetParameters(&parameters);
        ConditioningMesh* mesh = ConditioningMeshFromImport(import, 1);
        for (std::int32_t p = 0; p < 2; ++p) {
            ConditioningPolygon& polygon = mesh->polygons[p];
            // The corner array belongs to the mesh, so it is enlarged with the engine's allocator.
            // This must be done before the winged-edge structure is built, which reads the
            // polygons as they are then.
            polygon.vertices = static_cast<std::int32_t*>(MemoryRealloc(polygon.vertices, 5 * sizeof(std::int32_t), 0));
            polygon.vertexCount = 5;
            for (std::int32_t c = 0; c < 5; ++c) {
                polygon.vertices[c] = p * 5 + c;
            }
        }
        WingedEdgeMesh winged{};
        ASSERT_TRUE(WingedEdgeBuild(&winged, mesh));
        EXPECT_EQ(WingedEdgeWeldSeams(&winged), 0);
        // Clean-up can take (1, 0, 1) away because it lies on a straight line between its
        // neighbours. It must go from both polygons: if one side kept it, that vertex would sit in
        // the middle of the other's edge, a T-junction.
        WingedEdgeCleanUp(&winged);
        ASSERT_TRUE(WingedEdgeWriteBack(&winged));
        EXPECT_EQ(mesh->polygons[0].vertexCount, mode == 0 ? 4 : 5) << "boundary mode " << mode;
        EXPECT_EQ(mesh->polygons[1].vertexCount, mode == 0 ? 4 : 5) << "boundary mode " << mode;
        WingedEdgeFree(&winged);
        ConditioningMeshDestroy(mesh);
    }
    WorldImportDestroy(import);
}

}  // namespace
}  // namespace ox::test
