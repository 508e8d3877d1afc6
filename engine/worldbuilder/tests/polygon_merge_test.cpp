// Polygon merging on the winged-edge structure: seams weld, coplanar neighbours of one mapping
// join unless the join would be reflex, the structure survives the growth of its arrays, and the
// merge sequence cuts what it joined into triangles again.

#include <algorithm>
#include <vector>

#include "builder_fixture.h"
#include "engine/core/memory.h"
#include "engine/worldbuilder/conditioning_parameters.h"
#include "engine/worldbuilder/conditioning_steps.h"
#include "engine/worldbuilder/ear_cutting.h"
#include "engine/worldbuilder/winged_edge.h"
#include "engine/worldbuilder/world_builder_ids.h"

namespace ox::test {
namespace {

using CornerList = std::vector<std::int32_t>;

// A mesh of one material over the points (texture coordinates following x and z) with a polygon for
// each corner list.
ConditioningMesh* PolygonMesh(const std::vector<Vector3>& points, const std::vector<CornerList>& polygons)
{
    WorldImport* import = MakeImport(1);
    for (const Vector3& point : points) {
        AddVertex(import, point);
    }
    for (std::size_t p = 0; p < polygons.size(); ++p) {
        AddTriangle(import, 0, 0, 0, 0);
    }
    ConditioningMesh* mesh = ConditioningMeshFromImport(import, 1);
    WorldImportDestroy(import);
    for (std::size_t p = 0; p < polygons.size(); ++p) {
        ConditioningPolygon& polygon = mesh->polygons[p];
        polygon.vertices = static_cast<std::int32_t*>(
            MemoryRealloc(polygon.vertices, polygons[p].size() * sizeof(std::int32_t), kHintConditioningMesh));
        polygon.vertexCount = static_cast<std::int32_t>(polygons[p].size());
        std::copy(polygons[p].begin(), polygons[p].end(), polygon.vertices);
    }
    return mesh;
}

// The polygon's corners in ascending order.
CornerList SortedCorners(const ConditioningPolygon& polygon)
{
    CornerList corners(polygon.vertices, polygon.vertices + polygon.vertexCount);
    std::sort(corners.begin(), corners.end());
    return corners;
}

// Every live face's loop closes over at least three live half-edges of that face whose links
// agree, and every twin is live and names the half-edge back, of the same kind.
void ExpectLinksConsistent(const WingedEdgeMesh& winged)
{
    for (std::int32_t f = 0; f < winged.faces.count; ++f) {
        if (winged.faces.items[f].stamp < 0.0f) {
            continue;
        }
        const std::int32_t first = winged.faces.items[f].halfEdge;
        std::int32_t h = first;
        std::int32_t length = 0;
        do {
            const WingedHalfEdge& edge = winged.halfEdges.items[h];
            EXPECT_GE(edge.state, 0.0f) << "face " << f << " half-edge " << h;
            EXPECT_EQ(edge.face, f) << "half-edge " << h;
            EXPECT_EQ(winged.halfEdges.items[edge.next].previous, h);
            if (edge.twin != kNoHalfEdge) {
                const WingedHalfEdge& twin = winged.halfEdges.items[edge.twin];
                EXPECT_GE(twin.state, 0.0f) << "twin of half-edge " << h;
                EXPECT_EQ(twin.twin, h);
                EXPECT_EQ(twin.kind, edge.kind);
            }
            h = edge.next;
            ++length;
        } while (h != first && length <= winged.halfEdges.count);
        EXPECT_GE(length, 3) << "face " << f;
    }
}

// Two triangles in the x-z plane sharing the edge from (2, 0) to (1, 1), the second reaching to
// the given corner; texture coordinates follow x and z.
ConditioningMesh* TwoTriangles(const Vector3& far, bool shareVertices)
{
    WorldImport* import = MakeImport(1);
    const std::int32_t a = AddVertex(import, Vector3{0, 0, 0});
    const std::int32_t b = AddVertex(import, Vector3{2, 0, 0});
    const std::int32_t c = AddVertex(import, Vector3{1, 0, 1});
    const std::int32_t d = AddVertex(import, far);
    AddTriangle(import, 0, a, b, c);
    if (shareVertices) {
        AddTriangle(import, 0, c, b, d);
    } else {
        const std::int32_t b2 = AddVertex(import, Vector3{2, 0, 0});
        const std::int32_t c2 = AddVertex(import, Vector3{1, 0, 1});
        AddTriangle(import, 0, c2, b2, d);
    }
    ConditioningMesh* mesh = ConditioningMeshFromImport(import, 1);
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
    const Case cases[] = {{"convex quad", Vector3{3, 0, 2}, 1},
                          {"reflex at the shared edge's end", Vector3{4, 0, -1}, 0}};
    for (const Case& c : cases) {
        ConditioningMesh* mesh = TwoTriangles(c.far, true);
        WingedEdgeMesh winged{};
        ASSERT_TRUE(WingedEdgeBuild(&winged, mesh));
        EXPECT_EQ(winged.halfEdges.items[1].kind, kEdgeShared) << c.name;
        EXPECT_EQ(WingedEdgeMergeFaces(&winged), c.joined) << c.name;
        ASSERT_TRUE(WingedEdgeWriteBack(&winged));
        EXPECT_EQ(mesh->polygons[0].vertexCount, c.joined ? 4 : 3) << c.name;
        EXPECT_EQ(mesh->polygons[1].vertexCount, c.joined ? 0 : 3) << c.name;
        WingedEdgeFree(&winged);
        ConditioningMeshDestroy(mesh);
    }
}

TEST_F(BuilderTest, TrianglesOfDifferentMappingsStayApart)
{
    ConditioningMesh* mesh = TwoTriangles(Vector3{3, 0, 2}, true);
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
        AddTriangle(import, 0, 2 * i, 2 * i + 2, 2 * i + 1);
        AddTriangle(import, 0, 2 * i + 1, 2 * i + 2, 2 * i + 3);
    }
    ConditioningMesh* mesh = ConditioningMeshFromImport(import, 1);
    WingedEdgeMesh winged{};
    ASSERT_TRUE(WingedEdgeBuild(&winged, mesh));
    EXPECT_EQ(winged.faces.count, 300);
    for (std::int32_t h = 0; h < winged.halfEdges.count; ++h) {
        const WingedHalfEdge& edge = winged.halfEdges.items[h];
        EXPECT_EQ(winged.halfEdges.items[edge.next].previous, h);
        if (edge.twin != kNoHalfEdge) {
            EXPECT_EQ(winged.halfEdges.items[edge.twin].twin, h);
        }
    }
    WingedEdgeFree(&winged);
    ConditioningMeshDestroy(mesh);
    WorldImportDestroy(import);
}

TEST_F(BuilderTest, MergeSequenceKeepsTheAreaOfEachMaterialOfAFlatGridInEitherBoundaryMode)
{
    // Merged strips of the grid go on to share runs of many edges with their neighbours.
    constexpr std::int32_t kCells = 8;
    WorldImport* import = MakeImport(2);
    for (std::int32_t z = 0; z <= kCells; ++z) {
        for (std::int32_t x = 0; x <= kCells; ++x) {
            AddVertex(import, Vector3{static_cast<float>(x), 0, static_cast<float>(z)});
        }
    }
    for (std::int32_t z = 0; z < kCells; ++z) {
        for (std::int32_t x = 0; x < kCells; ++x) {
            const std::int32_t a = z * (kCells + 1) + x;
            const std::int32_t material = x < kCells / 2 ? 0 : 1;
            AddTriangle(import, material, a, a + 1, a + kCells + 2);
            AddTriangle(import, material, a, a + kCells + 2, a + kCells + 1);
        }
    }
    for (const std::int32_t mode : {0, 1}) {
        ConditioningParameters parameters;
        ConditioningParametersInit(&parameters);
        parameters.boundaryMode = mode;
        ConditioningSetParameters(&parameters);
        ConditioningMesh* mesh = ConditioningMeshFromImport(import, 1);
        ASSERT_TRUE(ConditioningMergeMesh(mesh));
        EXPECT_LT(mesh->polygonCount, 2 * kCells * kCells) << "boundary mode " << mode;
        float area[2] = {0.0f, 0.0f};
        for (std::int32_t p = 0; p < mesh->polygonCount; ++p) {
            const ConditioningPolygon& polygon = mesh->polygons[p];
            EXPECT_EQ(polygon.vertexCount, 3);
            const float triangle = ConditioningPolygonArea(mesh, polygon);
            EXPECT_GT(triangle, 0.0f);
            area[polygon.materialIndex] += triangle;
        }
        EXPECT_NEAR(area[0], kCells * kCells / 2, 1e-3f) << "boundary mode " << mode;
        EXPECT_NEAR(area[1], kCells * kCells / 2, 1e-3f) << "boundary mode " << mode;
        ConditioningMeshDestroy(mesh);
    }
    WorldImportDestroy(import);
}

TEST_F(BuilderTest, MergeSequenceCutsTheJoinedQuadIntoTwoTrianglesAgain)
{
    ConditioningMesh* mesh = TwoTriangles(Vector3{3, 0, 2}, false);
    ASSERT_TRUE(ConditioningMergeMesh(mesh));
    EXPECT_EQ(mesh->polygonCount, 2);
    EXPECT_EQ(mesh->vertexCount, 4);
    float area = 0.0f;
    for (std::int32_t p = 0; p < mesh->polygonCount; ++p) {
        EXPECT_EQ(mesh->polygons[p].vertexCount, 3);
        area += ConditioningPolygonArea(mesh, mesh->polygons[p]);
    }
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
        ConditioningMesh* mesh = ConditioningMeshFromImport(import, 1);
        WingedEdgeMesh winged{};
        ASSERT_TRUE(WingedEdgeBuild(&winged, mesh));
        EXPECT_EQ(WingedEdgeMergeFaces(&winged), 3);
        ASSERT_TRUE(WingedEdgeWriteBack(&winged));
        std::int32_t corners = 0;
        for (std::int32_t p = 0; p < mesh->polygonCount; ++p) {
            corners += mesh->polygons[p].vertexCount;
        }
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
            mesh->vertices[vertex].texCoords[0].u += 1.0f;
        }
        WingedEdgeMesh winged{};
        ASSERT_TRUE(WingedEdgeBuild(&winged, mesh));
        EXPECT_EQ(WingedEdgeWeldSeams(&winged), c.welded) << c.name;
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
    // Two rectangles over x 0..w and w..2w, z 0..2, each a polygon of five corners with its own copy
    // of the middle of the shared edge at (w, 0, 1); their texture coordinates differ, so the seam
    // stays a seam. The restricted passes take the vertex only when the run of 2 through it is
    // longer than the rectangles are wide.
    struct Case {
        std::int32_t mode;
        float width;
        std::int32_t corners;
    };
    for (const Case& c : {Case{0, 3.0f, 4}, Case{1, 1.0f, 4}, Case{1, 3.0f, 5}}) {
        ConditioningParameters parameters;
        ConditioningParametersInit(&parameters);
        parameters.boundaryMode = c.mode;
        ConditioningSetParameters(&parameters);
        const float w = c.width;
        ConditioningMesh* mesh = PolygonMesh({{0, 0, 0},
                                              {0, 0, 2},
                                              {w, 0, 2},
                                              {w, 0, 1},
                                              {w, 0, 0},
                                              {w, 0, 0},
                                              {w, 0, 1},
                                              {w, 0, 2},
                                              {2 * w, 0, 2},
                                              {2 * w, 0, 0}},
                                             {{0, 1, 2, 3, 4}, {5, 6, 7, 8, 9}});
        for (std::int32_t v = 5; v < 10; ++v) {
            mesh->vertices[v].texCoords[0].v += 0.5f;
        }
        WingedEdgeMesh winged{};
        ASSERT_TRUE(WingedEdgeBuild(&winged, mesh));
        EXPECT_EQ(WingedEdgeWeldSeams(&winged), 0);
        WingedEdgeCleanUp(&winged);
        ExpectLinksConsistent(winged);
        ASSERT_TRUE(WingedEdgeWriteBack(&winged));
        EXPECT_EQ(mesh->polygons[0].vertexCount, c.corners) << "mode " << c.mode << " width " << w;
        EXPECT_EQ(mesh->polygons[1].vertexCount, c.corners) << "mode " << c.mode << " width " << w;
        WingedEdgeFree(&winged);
        ConditioningMeshDestroy(mesh);
    }
}

TEST_F(BuilderTest, RestrictedPassesTakeOpenBoundaryVerticesOnlyFromRunsLongerThanTheirPolygonIsWide)
{
    struct Case {
        const char* name;
        std::int32_t mode;
        std::int32_t passes;
        std::vector<Vector3> points;
        std::int32_t corners;
    };
    const std::vector<Vector3> thinStrip = {{0, 0, 0}, {2, 0, 0}, {4, 0, 0}, {4, 0, 0.5f}, {0, 0, 0.5f}};
    const std::vector<Vector3> tallRectangle = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 0, 3}, {0, 0, 3}};
    // Three vertices along the bottom; the vertex at (2, 0) ends the first half-edge of an even index.
    const std::vector<Vector3> runOfThree = {{0, 0, 1}, {0, 0, 0}, {1, 0, 0}, {2, 0, 0},
                                             {3, 0, 0}, {4, 0, 0}, {4, 0, 1}};
    const Case cases[] = {
        {"thin strip", 1, 5, thinStrip, 4},
        {"tall rectangle", 1, 5, tallRectangle, 5},
        {"tall rectangle in boundary mode 0", 0, 5, tallRectangle, 4},
        {"run of three, one pass over every second half-edge", 1, 1, runOfThree, 6},
        {"run of three, later passes over every half-edge", 1, 5, runOfThree, 4},
    };
    for (const Case& c : cases) {
        ConditioningParameters parameters;
        ConditioningParametersInit(&parameters);
        parameters.boundaryMode = c.mode;
        parameters.passes = c.passes;
        ConditioningSetParameters(&parameters);
        CornerList all(c.points.size());
        for (std::size_t i = 0; i < all.size(); ++i) {
            all[i] = static_cast<std::int32_t>(i);
        }
        ConditioningMesh* mesh = PolygonMesh(c.points, {all});
        WingedEdgeMesh winged{};
        ASSERT_TRUE(WingedEdgeBuild(&winged, mesh));
        WingedEdgeCleanUp(&winged);
        ExpectLinksConsistent(winged);
        ASSERT_TRUE(WingedEdgeWriteBack(&winged));
        EXPECT_EQ(mesh->polygons[0].vertexCount, c.corners) << c.name;
        if (c.passes == 1) {
            EXPECT_EQ(SortedCorners(mesh->polygons[0]), (CornerList{0, 1, 2, 4, 5, 6})) << c.name;
        }
        WingedEdgeFree(&winged);
        ConditioningMeshDestroy(mesh);
    }
}

TEST_F(BuilderTest, JoinAcrossARunOfTwoSharedEdgesTakesOutTheSpikeItLeaves)
{
    // A square of side 2 cut in two along (1, 0) - (1.2, 0.8) - (2, 2): the halves share a run of two
    // edges, and joining them across one leaves the other as a spike to the middle vertex. Only with
    // the spike gone does the joined loop run straight through (1, 0), which then goes too.
    ConditioningMesh* mesh = PolygonMesh({{0, 0, 0}, {2, 0, 0}, {2, 0, 2}, {0, 0, 2}, {1, 0, 0}, {1.2f, 0, 0.8f}},
                                         {{4, 1, 2, 5}, {0, 4, 5, 2, 3}});
    WingedEdgeMesh winged{};
    ASSERT_TRUE(WingedEdgeBuild(&winged, mesh));
    EXPECT_EQ(WingedEdgeMergeFaces(&winged), 1);
    ExpectLinksConsistent(winged);
    ASSERT_TRUE(WingedEdgeWriteBack(&winged));
    EXPECT_EQ(SortedCorners(mesh->polygons[0]), (CornerList{0, 1, 2, 3}));
    EXPECT_EQ(mesh->polygons[1].vertexCount, 0);
    WingedEdgeFree(&winged);
    ConditioningMeshDestroy(mesh);
}

TEST_F(BuilderTest, JoinThatLeavesASliverWithTwoEdgesDissolvesItAndOpensTheEdgeItCovered)
{
    // A quad and a triangle that join into the square (0, 0) - (2, 2), the join running straight
    // through (1, 0); below that vertex lies a sliver triangle of zero area over (0, 0) - (1, 0) -
    // (2, 0), sharing both its edges there. Taking the vertex from both leaves the sliver two edges.
    ConditioningMesh* mesh =
        PolygonMesh({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 0, 2}, {0, 0, 2}}, {{0, 1, 3, 4}, {1, 2, 3}, {2, 1, 0}});
    WingedEdgeMesh winged{};
    ASSERT_TRUE(WingedEdgeBuild(&winged, mesh));
    EXPECT_EQ(WingedEdgeMergeFaces(&winged), 1);
    ExpectLinksConsistent(winged);
    EXPECT_LT(winged.faces.items[2].stamp, 0.0f);
    // The square's bottom edge, which the sliver covered, is open boundary now.
    std::int32_t bottomEdges = 0;
    for (std::int32_t h = 0; h < winged.halfEdges.count; ++h) {
        const WingedHalfEdge& edge = winged.halfEdges.items[h];
        if (edge.state >= 0.0f && edge.face == 0 && edge.vertex == 2 && WingedEdgeStart(&winged, h) == 0) {
            ++bottomEdges;
            EXPECT_EQ(edge.twin, kNoHalfEdge);
            EXPECT_EQ(edge.kind, kEdgeOpen);
        }
    }
    EXPECT_EQ(bottomEdges, 1);
    ASSERT_TRUE(WingedEdgeWriteBack(&winged));
    EXPECT_EQ(SortedCorners(mesh->polygons[0]), (CornerList{0, 2, 3, 4}));
    EXPECT_EQ(mesh->polygons[1].vertexCount, 0);
    EXPECT_EQ(mesh->polygons[2].vertexCount, 0);
    WingedEdgeFree(&winged);
    ConditioningMeshDestroy(mesh);
}

TEST_F(BuilderTest, EarCuttingPassesOverACornerWhoseCutLeavesTwoStraightCornersInARow)
{
    // A trapezoid whose top edge from (3, 2) to (1, 2) holds three more vertices. Cutting the ear at
    // (1.5, 2) would leave the corners at (2, 2) and (2.5, 2) both straight, so another corner is
    // cut and no triangle comes out flat.
    ConditioningMesh* mesh = PolygonMesh(
        {{1, 0, 2}, {0, 0, 0}, {4, 0, 0}, {3, 0, 2}, {2.5f, 0, 2}, {2, 0, 2}, {1.5f, 0, 2}}, {{0, 1, 2, 3, 4, 5, 6}});
    WingedEdgeMesh winged{};
    ASSERT_TRUE(WingedEdgeBuild(&winged, mesh));
    ASSERT_TRUE(ConditioningCutEars(mesh, winged));
    ASSERT_EQ(mesh->polygonCount, 5);
    float area = 0.0f;
    for (std::int32_t p = 0; p < mesh->polygonCount; ++p) {
        EXPECT_EQ(mesh->polygons[p].vertexCount, 3);
        const float triangle = ConditioningPolygonArea(mesh, mesh->polygons[p]);
        EXPECT_GT(triangle, 0.0f) << "triangle " << p;
        area += triangle;
    }
    EXPECT_NEAR(area, 6.0f, 1e-4f);
    WingedEdgeFree(&winged);
    ConditioningMeshDestroy(mesh);
}

}  // namespace
}  // namespace ox::test
