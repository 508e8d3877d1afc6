// The world builder's edge cases: empty imports, splits that share their new vertices, polygons kept
// whole in the band or placed by their facing, oversized sectors, refused imports, aborted builds
// and allocation failures.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "builder_fixture.h"
#include "engine/world/world_tree.h"
#include "engine/worldbuilder/build_tree.h"
#include "engine/worldbuilder/partition.h"
#include "engine/worldbuilder/partition_terminators.h"
#include "engine/worldbuilder/world_builder.h"
#include "engine/worldbuilder/world_builder_ids.h"
#include "engine/worldbuilder/world_import_progress.h"
#include "engine/worldbuilder/world_import_user_data.h"

namespace ox::test {
namespace {

WorldImportParameters Defaults()
{
    WorldImportParameters parameters;
    WorldImportParametersInit(&parameters);
    return parameters;
}

// A build sector over the import's vertices with a polygon per corner list, for the split tests.
BuildSector* SectorOf(const std::vector<Vector3>& positions, const std::vector<std::vector<std::int32_t>>& polygons,
                      const BoundingBox& box)
{
    BuildSector* sector = BuildSectorCreate();
    for (const Vector3& p : positions) {
        // Each position becomes one vertex, in order, so the polygons' corner numbers index the
        // positions directly and polygons can share vertices, which the split tests depend on.
        WorldImportVertex* vertex = GrowArrayAppend(&sector->vertices, kHintBuilderRecord);
        vertex->position = p;
        vertex->normal = Vector3{0.0f, 0.0f, 1.0f};
    }
    for (const auto& polygon : polygons) {
        for (const std::int32_t corner : polygon) {
            GrowArrayAppend(&sector->entries, kHintBuilderRecord)->vertex = corner;
        }
        BuildSectorClosePolygon(sector, 0, nullptr);
    }
    sector->box = box;
    sector->materialCount = 1;
    return sector;
}

std::vector<std::vector<Vector3>> PolygonsOf(const BuildSector* sector)
{
    std::vector<std::vector<Vector3>> polygons;
    // Positions are copied out in the order of the corners, so the result stays usable after the
    // sector has been destroyed.
    BuildSectorForAllPolygons(sector, [&](const PolygonEntry* corners, std::int32_t count, const PolygonEntry&) {
        std::vector<Vector3> polygon;
        for (std::int32_t i = 0; i < count; ++i) {
            polygon.push_back(sector->vertices.items[corners[i].vertex].position);
        }
        polygons.push_back(polygon);
    });
    return polygons;
}

std::int32_t selectorCalls = 0;

// Counts how often it is asked and gives no plane. A test sets selectorCalls to 0 before its
// build, as the counter is shared by the whole file.
float CountingSelector(BuildSector*, PartitionDepth*, PartitionEvaluation*, void*)
{
    ++selectorCalls;
    return kNoPlane;
}

TEST_F(BuilderTest, EmptyImportWithTheUserBoxGivesOneEmptySectorWithoutAskingForAPlane)
{
    WorldImport* import = MakeImport(1);
    WorldImportParameters parameters = Defaults();
    // Without vertices there is nothing to fit a box to, so the box has to come from the
    // parameters. The world and its single leaf both take it over as it is.
    parameters.useUserBox = 1;
    parameters.userBox = BoundingBox{Vector3{10.0f, 20.0f, 30.0f}, Vector3{-1.0f, -2.0f, -3.0f}};
    selectorCalls = 0;
    WorldImportSetPartitionCallbacks(&CountingSelector, &PartitionTerminateLimits);
    World* world = WorldImportCreateWorld(import, &parameters);
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(selectorCalls, 0);
    // The type is asserted before the cast, because AsWorldSector is meant for leaves and the root
    // could just as well be a plane sector.
    ASSERT_EQ(world->root->type, kSectorTypeWorldSector);
    const WorldSector* sector = AsWorldSector(world->root);
    EXPECT_EQ(sector->triangleCount, 0);
    EXPECT_EQ(sector->vertexCount, 0);
    EXPECT_EQ(world->box.sup.y, 20.0f);
    EXPECT_EQ(world->box.inf.z, -3.0f);
    EXPECT_EQ(sector->treeBox.sup.x, 10.0f);
    EXPECT_EQ(sector->treeBox.inf.x, -1.0f);
    WorldDestroy(world);
    WorldImportDestroy(import);
}

TEST_F(BuilderTest, QuadCutInHalfSharesTheNewVerticesWithItsNeighbour)
{
    // A quad over x 0..2 and the triangle below it share the edge from (0, 0) to (2, 0), which the
    // plane x = 1 cuts.
    const std::vector<Vector3> positions{{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}, {0.5f, -1, 0}};
    BuildSector* parent =
        SectorOf(positions, {{0, 1, 2, 3}, {1, 0, 4}}, BoundingBox{Vector3{2, 1, 0}, Vector3{0, -1, 0}});
    // The state must be open before the split, which records the vertices it makes there. That
    // record lets the second polygon find the vertex already made on the common edge.
    WorldImportStateBegin(parent->polygonCount);
    BuildSector* left = nullptr;
    BuildSector* right = nullptr;
    ASSERT_TRUE(BuildSplitSector(parent, kPlaneX, 1.0f, &left, &right));
    // The plane makes (1, 1), (1, 0) and (1, -2/3). The quad and the triangle both cut the edge
    // from (0, 0) to (2, 0); without sharing, (1, 0) would be made twice and the count would be
    // four.
    EXPECT_EQ(parent->vertices.count, 5 + 3);
    EXPECT_EQ(WorldImportState().splitVertices.count, 3);
    const auto leftPolygons = PolygonsOf(left);
    const auto rightPolygons = PolygonsOf(right);
    ASSERT_EQ(leftPolygons.size(), 2u);
    ASSERT_EQ(rightPolygons.size(), 2u);
    EXPECT_EQ(leftPolygons[0].size(), 4u);
    EXPECT_EQ(rightPolygons[0].size(), 4u);
    // The vertex at (1, 0) is one vertex of each child, used by both of the child's polygons.
    for (const BuildSector* child : {left, right}) {
        std::int32_t atCut = 0;
        for (std::int32_t i = 0; i < child->vertices.count; ++i) {
            const Vector3& p = child->vertices.items[i].position;
            // Comparing exactly works here, as the cut falls on the middle of an edge from 0 to 2
            // and gives exactly 1.
            atCut += p.x == 1.0f && p.y == 0.0f ? 1 : 0;
        }
        EXPECT_EQ(atCut, 1);
        std::int32_t uses = 0;
        for (std::int32_t i = 0; i < child->entries.count; ++i) {
            const std::int32_t v = child->entries.items[i].vertex;
            // End entries have no vertex, so they are ruled out before the value is used as an
            // index.
            uses += v != kPolygonEnd && child->vertices.items[v].position.x == 1.0f &&
                            child->vertices.items[v].position.y == 0.0f
                        ? 1
                        : 0;
        }
        EXPECT_EQ(uses, 2);
    }
    // No polygon was kept whole across the plane, so the two boxes meet exactly at it.
    EXPECT_EQ(left->box.sup.x, 1.0f);
    EXPECT_EQ(right->box.inf.x, 1.0f);
    // The children have their own storage, so parent and children are destroyed one by one.
    BuildSectorDestroy(left);
    BuildSectorDestroy(right);
    BuildSectorDestroy(parent);
    WorldImportStateEnd();
}

TEST_F(BuilderTest, TriangleWithinTheBandStaysWholeAndTheChildReachesPastThePlane)
{
    // The sector spans x 0..10; the plane at 5 has a band reaching to 6.25 and down to 3.75.
    struct Case {
        std::vector<Vector3> triangle;
        bool whole;
        bool left;
        float overhang;
    };
    // The band reaches 1.25 to either side, an eighth of the extent of 10. The first triangle ends
    // at 5.5, within 6.25, and stays left; the second begins at 4.5, above 3.75, and stays right.
    // The third runs from 3 to 7, beyond the band on both sides, and is cut.
    const Case cases[] = {
        {{{3, 0, 0}, {5.5f, 0, 0}, {3, 1, 0}}, true, true, 0.5f},
        {{{7, 0, 0}, {4.5f, 0, 0}, {7, 1, 0}}, true, false, 0.5f},
        {{{3, 0, 0}, {7, 0, 0}, {3, 1, 0}}, false, true, 0.0f},
    };
    for (const Case& c : cases) {
        BuildSector* parent = SectorOf(c.triangle, {{0, 1, 2}}, BoundingBox{Vector3{10, 1, 0}, Vector3{0, 0, 0}});
        WorldImportStateBegin(1);
        BuildSector* left = nullptr;
        BuildSector* right = nullptr;
        ASSERT_TRUE(BuildSplitSector(parent, kPlaneX, 5.0f, &left, &right));
        if (c.whole) {
            BuildSector* keeper = c.left ? left : right;
            EXPECT_EQ(keeper->polygonCount, 1);
            EXPECT_EQ((c.left ? right : left)->polygonCount, 0);
            // The overhang is a positive distance on both sides: the left child's box grows up to
            // 5.5 and the right one's down to 4.5. Culling or lookup by the plane's value alone
            // would miss that strip.
            EXPECT_FLOAT_EQ(keeper->overhang, c.overhang);
            EXPECT_FLOAT_EQ(c.left ? keeper->box.sup.x : keeper->box.inf.x,
                            c.left ? 5.0f + c.overhang : 5.0f - c.overhang);
        } else {
            EXPECT_EQ(left->polygonCount, 1);
            EXPECT_EQ(right->polygonCount, 1);
            EXPECT_EQ(left->overhang, 0.0f);
        }
        BuildSectorDestroy(left);
        BuildSectorDestroy(right);
        BuildSectorDestroy(parent);
        WorldImportStateEnd();
    }
}

TEST_F(BuilderTest, PolygonInThePlaneGoesToTheSideItsNormalFaces)
{
    struct Case {
        std::vector<std::int32_t> corners;
        bool left;
    };
    // The triangle lies in x = 5; wound one way its normal points to -x, the other way to +x.
    const std::vector<Vector3> positions{{5, 0, 0}, {5, 1, 0}, {5, 0, 1}};
    // The order 0, 2, 1 gives edges along z and then y, whose cross product points to -x; 0, 1, 2
    // gives y and then z, and +x. SectorOf sets all vertex normals to +z, so the side can only
    // come from the winding.
    for (const Case& c : {Case{{0, 2, 1}, true}, Case{{0, 1, 2}, false}}) {
        BuildSector* parent = SectorOf(positions, {c.corners}, BoundingBox{Vector3{10, 1, 1}, Vector3{0, 0, 0}});
        WorldImportStateBegin(1);
        BuildSector* left = nullptr;
        BuildSector* right = nullptr;
        ASSERT_TRUE(BuildSplitSector(parent, kPlaneX, 5.0f, &left, &right));
        EXPECT_EQ(left->polygonCount, c.left ? 1 : 0);
        EXPECT_EQ(right->polygonCount, c.left ? 0 : 1);
        BuildSectorDestroy(left);
        BuildSectorDestroy(right);
        BuildSectorDestroy(parent);
        WorldImportStateEnd();
    }
}

// Proposes the middle of y at no cost, whatever the sector looks like. Together with AlwaysStop it
// shows that the builder overrules both callbacks when a sector has too many vertices.
float ProposeY(BuildSector* sector, PartitionDepth*, PartitionEvaluation* partition, void*)
{
    partition->type = kPlaneY;
    partition->value = (sector->box.sup.y + sector->box.inf.y) * 0.5f;
    return 0.0f;
}

int AlwaysStop(BuildSector*, PartitionDepth*, void*)
{
    return 1;
}

TEST_F(BuilderTest, SectorOf70000VerticesIsSplitAtTheMiddleOfItsLongestAxis)
{
    // Loose triangles in a row along x, slightly raised in y so that y has an extent too.
    WorldImport* import = MakeImport(1);
    AddLooseTriangles(import, 23334, [](std::int32_t i, Vector3 corners[3]) {
        const float x = static_cast<float>(i);
        corners[0] = Vector3{x, 0, 0};
        corners[1] = Vector3{x + 0.5f, 0, 0};
        corners[2] = Vector3{x, 1, 0.5f};
        return 0;
    });
    // 23334 loose triangles have 70002 vertices, more than the 65535 that a sector may hold.
    ASSERT_GT(import->vertexCount, 70000);
    WorldImportParameters parameters = Defaults();
    // The polygon limit is far above the 23334 triangles and limits are not enforced, so the
    // vertex count is the one remaining reason to split.
    parameters.mostPolygons = 100000;
    parameters.enforceLimits = 0;
    parameters.computeNormals = 0;
    parameters.runConditioningHook = 0;
    WorldImportSetPartitionCallbacks(&ProposeY, &AlwaysStop);
    World* world = WorldImportCreateWorld(import, &parameters);
    ASSERT_NE(world, nullptr);
    ASSERT_NE(world->root->type, kSectorTypeWorldSector);
    const PlaneSector* root = AsPlaneSector(world->root);
    // ProposeY would have cut at y 0.5, which passes through every triangle and so would not bring
    // the count down. The split is made on x, the longest axis, at half of 23333.5, which is
    // 11666.75.
    EXPECT_EQ(root->type, kPlaneX);
    EXPECT_FLOAT_EQ(root->value, (23333.0f + 0.5f) * 0.5f);
    WorldWalkSectors(world->root, [](WorldSector* sector) {
        EXPECT_LE(sector->vertexCount, 65535);
        return true;
    });
    WorldDestroy(world);
    WorldImportDestroy(import);
}

TEST_F(BuilderTest, TriangleWithAnIndexOutOfRangeIsRefusedWithoutAnError)
{
    struct Case {
        std::int32_t material;
        std::int32_t vertex;
    };
    // With one material and three vertices, the valid indices are 0 for the material and 0 to 2
    // for a vertex. The cases go one step past either end of each range and keep the other index
    // valid.
    for (const Case& c : {Case{1, 0}, Case{-1, 0}, Case{0, 3}, Case{0, -1}}) {
        WorldImport* import = MakeImport(1);
        AddLooseTriangle(import, 0, Vector3{0, 0, 0}, Vector3{1, 0, 0}, Vector3{0, 0, 1});
        import->triangles[0].materialIndex = c.material;
        import->triangles[0].vertexIndex[2] = c.vertex;
        WorldImportParameters parameters = Defaults();
        // Counted after the import is made, so the comparison below covers what the refused build
        // took and leaves the import's own blocks out.
        const std::int64_t importBlocks = BuilderBlocks();
        EXPECT_EQ(WorldImportCreateWorld(import, &parameters), nullptr);
        // A refused import is told from a failed allocation by this: both return null, but running
        // out of memory sets an error.
        EXPECT_EQ(TakeError().code, kErrorNone);
        EXPECT_EQ(BuilderBlocks(), importBlocks);
        WorldImportDestroy(import);
    }
}

std::int32_t progressCalls = 0;
std::int32_t abortAt = 0;

// Returning 0 asks the build to stop. Calls are counted from 1, so an abortAt of -1 is never
// reached and the build runs to its end. Both counters must be set before each build.
int AbortingProgress(std::int32_t, float)
{
    return ++progressCalls == abortAt ? 0 : 1;
}

// User data that counts its live words, to see that an ended build frees them all.
std::int32_t liveWords = 0;

void* NewWord()
{
    ++liveWords;
    return std::malloc(4);
}

void DestroyWord(void* data)
{
    --liveWords;
    std::free(data);
}

void* CopyWord(void*)
{
    return NewWord();
}

void* InterpolateWord(void*, void*, float)
{
    return NewWord();
}

// The sector takes over the word here. Destroying it at once means that a finished world holds
// none, so the words left after a build are the import's own.
void HandWordToSector(void* data, WorldSector*, std::int32_t)
{
    DestroyWord(data);
}

TEST_F(BuilderTest, AbortingProgressReturnsNullWithEverythingFreed)
{
    const WorldImportUserDataCallbacks callbacks{&DestroyWord, &CopyWord, &InterpolateWord, &HandWordToSector,
                                                 &DestroyWord, &CopyWord, &HandWordToSector};
    WorldImportSetUserDataCallbacks(&callbacks);
    WorldImport* import = MakeTerrainImport(32);
    liveWords = 0;
    for (std::int32_t i = 0; i < import->vertexCount; ++i) {
        import->vertices[i].userData = NewWord();
    }
    for (std::int32_t i = 0; i < import->triangleCount; ++i) {
        import->triangles[i].userData = NewWord();
    }
    // One word for each vertex and each triangle of the import. Every build, aborted or finished,
    // has to come back to this number.
    const std::int32_t words = liveWords;
    WorldImportSetProgressCallback(&AbortingProgress);
    WorldImportParameters parameters = Defaults();
    parameters.mostPolygons = 64;
    // Stage by stage: at the start, while partitioning, after the repair and while converting.
    for (const std::int32_t at : {1, 2, 10, 40}) {
        progressCalls = 0;
        abortAt = at;
        const std::int64_t importBlocks = BuilderBlocks();
        EXPECT_EQ(WorldImportCreateWorld(import, &parameters), nullptr) << "abort at call " << at;
        EXPECT_EQ(BuilderBlocks(), importBlocks) << "abort at call " << at;
        // A smaller number would mean that the build freed words of the import, a larger one that
        // it lost copies or interpolated words of its own.
        EXPECT_EQ(liveWords, words) << "abort at call " << at;
    }
    progressCalls = 0;
    abortAt = -1;
    World* world = WorldImportCreateWorld(import, &parameters);
    ASSERT_NE(world, nullptr);
    // More than 40 calls in a full build means that the abort at call 40 really struck in the
    // middle of one.
    EXPECT_GT(progressCalls, 40);
    EXPECT_EQ(liveWords, words);
    WorldDestroy(world);
    WorldImportDestroy(import);
    // The words that are left belong to the import and go with it, through the destroy callbacks.
    EXPECT_EQ(liveWords, 0);
}

TEST_F(BuilderTest, EveryAllocationFailureReportsOutOfMemoryAndFreesEverything)
{
    WorldImport* import = MakeTerrainImport(4);
    WorldImportParameters parameters = Defaults();
    parameters.mostPolygons = 8;
    // Clears an error left from before, so that the first one taken in the loop comes from the
    // build.
    TakeError();
    const std::int64_t importBlocks = BuilderBlocks();
    World* world = nullptr;
    std::int64_t grant = 0;
    // Each round lets one more allocation succeed than the last, so every allocation of the build
    // is the failing one once, until a build gets through. The upper bound ends the loop if none
    // ever does.
    for (; grant < 100000 && !world; ++grant) {
        Memory().failAfter = grant;
        world = WorldImportCreateWorld(import, &parameters);
        // Failures are switched off again before anything else runs, so that the checks and the
        // clean-up can allocate.
        Memory().failAfter = -1;
        if (!world) {
            EXPECT_EQ(TakeError().code, kErrorOutOfMemory) << "after " << grant << " allocations";
            // This stops at the first leak, since the lost blocks would make all later rounds fail
            // as well.
            ASSERT_EQ(BuilderBlocks(), importBlocks) << "after " << grant << " allocations";
        }
    }
    ASSERT_NE(world, nullptr);
    EXPECT_GT(grant, 20);
    WorldDestroy(world);
    WorldImportDestroy(import);
}

}  // namespace
}  // namespace ox::test

namespace ox::test {
namespace {

// Cuts the root, at depth 1, at x 5 and gives no plane further down. With StopBelowRoot the tree
// is one plane with a leaf on either side.
float CutAtFiveOnce(BuildSector*, PartitionDepth* depth, PartitionEvaluation* partition, void*)
{
    if (depth->depth > 1) {
        return kNoPlane;
    }
    partition->type = kPlaneX;
    partition->value = 5.0f;
    return 0.0f;
}

int StopBelowRoot(BuildSector*, PartitionDepth* depth, void*)
{
    return depth->depth > 1 ? 1 : 0;
}

TEST_F(BuilderTest, TJunctionLeftByAPolygonKeptWholeIsRepaired)
{
    // The first triangle stays whole on the left within the band; the second is cut, and its cut
    // makes a vertex at (5, 0.2) on the edge the two share.
    WorldImport* import = MakeImport(1);
    const std::int32_t shared0 = AddVertex(import, Vector3{5.5f, 0, 0});
    const std::int32_t shared1 = AddVertex(import, Vector3{3, 1, 0});
    AddTriangle(import, 0, AddVertex(import, Vector3{3, 0, 0}), shared0, shared1);
    AddTriangle(import, 0, shared0, AddVertex(import, Vector3{8, 1, 0}), shared1);
    WorldImportParameters parameters;
    WorldImportParametersInit(&parameters);
    parameters.useUserBox = 1;
    // The box spans x 0 to 10, so the band around 5 reaches to 6.25. The first triangle ends at
    // 5.5 and is kept whole, while the second reaches to 8 and is cut.
    parameters.userBox = BoundingBox{Vector3{10, 1, 1}, Vector3{0, 0, 0}};
    WorldImportSetPartitionCallbacks(&CutAtFiveOnce, &StopBelowRoot);
    for (const std::int32_t repair : {0, 1}) {
        parameters.repairTJunctions = repair;
        World* world = WorldImportCreateWorld(import, &parameters);
        ASSERT_NE(world, nullptr);
        ASSERT_NE(world->root->type, kSectorTypeWorldSector);
        const WorldSector* left = AsWorldSector(AsPlaneSector(world->root)->left);
        // The left side's bound lies past the plane at 5, because the triangle kept whole reaches
        // to 5.5.
        EXPECT_FLOAT_EQ(AsPlaneSector(world->root)->leftValue, 5.5f);
        // Without repair the left leaf has the whole triangle and the cut piece (5, 0.2), (5, 1),
        // (3, 1). The repair puts (5, 0.2) into the whole triangle's edge, which makes four
        // corners and so two triangles, three in all.
        EXPECT_EQ(left->triangleCount, repair ? 3 : 2);
        std::int32_t atJunction = 0;
        for (std::int32_t v = 0; v < left->vertexCount; ++v) {
            const Vector3& p = left->positions[v];
            atJunction += std::fabs(p.x - 5.0f) < 1e-5f && std::fabs(p.y - 0.2f) < 1e-5f ? 1 : 0;
        }
        // The cut triangle's vertex, and with the repair the one inserted into the whole triangle.
        EXPECT_EQ(atJunction, repair ? 2 : 1) << "repair " << repair;
        const auto areas = WorldAreas(world);
        // The inserted vertex lies on an existing edge, so the area must be the import's with and
        // without the repair.
        EXPECT_NEAR(areas.at(0), ImportAreas(import).at(0), 1e-4);
        WorldDestroy(world);
    }
    WorldImportDestroy(import);
}

std::vector<std::int32_t> stages;

// The stages are collected in the order of the calls, and returning 1 lets the build go on.
int RecordStage(std::int32_t stage, float percent)
{
    EXPECT_GE(percent, 0.0f);
    EXPECT_LE(percent, 100.0f);
    stages.push_back(stage);
    return 1;
}

TEST_F(BuilderTest, ProgressRunsThroughTheStagesInOrder)
{
    WorldImport* import = MakeTerrainImport(16);
    WorldImportParameters parameters;
    WorldImportParametersInit(&parameters);
    parameters.mostPolygons = 64;
    stages.clear();
    WorldImportSetProgressCallback(&RecordStage);
    World* world = WorldImportCreateWorld(import, &parameters);
    ASSERT_NE(world, nullptr);
    ASSERT_FALSE(stages.empty());
    EXPECT_EQ(stages.front(), kStageStart);
    EXPECT_EQ(stages.back(), kStageDone);
    // Sorted means that no stage comes back after a later one has begun; repeated calls within a
    // stage are allowed.
    EXPECT_TRUE(std::is_sorted(stages.begin(), stages.end()));
    const std::int32_t sectors = CountSectors(world);
    // Partitioning and converting each report once per leaf, so both counts equal the number of
    // sectors, while the repair reports once for the whole world.
    EXPECT_EQ(std::count(stages.begin(), stages.end(), kStagePartitioning), sectors);
    EXPECT_EQ(std::count(stages.begin(), stages.end(), kStageConverting), sectors);
    EXPECT_EQ(std::count(stages.begin(), stages.end(), kStageRepaired), 1);
    WorldDestroy(world);
    WorldImportDestroy(import);
}

}  // namespace
}  // namespace ox::test

namespace ox::test {
namespace {

TEST_F(BuilderTest, AttributeConversionsSaturateInsteadOfWrapping)
{
    // A file may hold any float, and t comes from its coordinates: colours saturate, NaN gives 0.
    WorldImportVertex a{};
    WorldImportVertex b{};
    b.prelitColor = ColorRGBA{255, 255, 255, 255};
    // From 0 to 255, t = 2 gives 510, which would wrap to 254 in a byte, and t = -1 gives -255,
    // which would wrap to 1.
    EXPECT_EQ(InterpolateImportVertex(a, b, 2.0f, 0).prelitColor.red, 255);
    EXPECT_EQ(InterpolateImportVertex(a, b, -1.0f, 0).prelitColor.green, 0);
    EXPECT_EQ(InterpolateImportVertex(a, b, std::nanf(""), 0).prelitColor.blue, 0);

    // A normal of NaN packs to nothing rather than to a wrapped byte.
    WorldImport* import = MakeImport(1);
    AddLooseTriangle(import, 0, Vector3{0, 0, 0}, Vector3{0, 0, 1}, Vector3{1, 0, 1});
    for (std::int32_t i = 0; i < 3; ++i) {
        import->vertices[i].normal = Vector3{std::nanf(""), 1e30f, -1e30f};
    }
    WorldImportParameters parameters;
    WorldImportParametersInit(&parameters);
    // The build would otherwise replace the normals set above with computed ones, and the NaN
    // would not reach the packing.
    parameters.computeNormals = 0;
    World* world = WorldImportCreateWorld(import, &parameters);
    ASSERT_NE(world, nullptr);
    const PackedNormal packed = AsWorldSector(world->root)->normals[0];
    EXPECT_EQ(packed.x, 0);
    // The huge but finite components give 0 too and not the ends of the packed range, so the
    // normal is dropped as a whole.
    EXPECT_EQ(packed.y, 0);
    EXPECT_EQ(packed.z, 0);
    WorldDestroy(world);
    WorldImportDestroy(import);
}

}  // namespace
}  // namespace ox::test
