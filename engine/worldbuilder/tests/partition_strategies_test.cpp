// The plane selectors, terminators and cost functions, called through the partition table: the
// default selector's empty-space cut, its leaves, its respect for avoid boxes, and the library of
// strategies nothing installs by itself.

#include <cmath>
#include <vector>

#include "builder_fixture.h"
#include "engine/world/world_tree.h"
#include "engine/worldbuilder/partition.h"
#include "engine/worldbuilder/partition_candidates.h"
#include "engine/worldbuilder/partition_costs.h"
#include "engine/worldbuilder/partition_selectors.h"
#include "engine/worldbuilder/partition_terminators.h"
#include "engine/worldbuilder/world_builder.h"
#include "engine/worldbuilder/world_builder_ids.h"
#include "engine/worldbuilder/world_import_progress.h"

namespace ox::test {
namespace {

// A build sector of loose triangles, each given by its three corners, in the box.
BuildSector* SectorOfTriangles(const std::vector<std::vector<Vector3>>& triangles, const BoundingBox& box)
{
    // Corners are not shared between triangles: three new vertices go in for each one, so the 99
    // triangles of LongSector make 297 vertices.
    BuildSector* sector = BuildSectorCreate();
    for (const auto& triangle : triangles) {
        for (const Vector3& corner : triangle) {
            GrowArrayAppend(&sector->vertices, kHintBuilderRecord)->position = corner;
            // The corner's vertex was appended just before, so count - 1 is its index. With the
            // two appends swapped, the entry would refer to the corner before it.
            GrowArrayAppend(&sector->entries, kHintBuilderRecord)->vertex = sector->vertices.count - 1;
        }
        // Closing adds one more entry behind the corners, which ends the polygon and holds its
        // material, here 0. A triangle therefore takes four entries, and the first triangle's
        // material sits at index 3.
        BuildSectorClosePolygon(sector, 0, nullptr);
    }
    // The box is taken as given and not fitted to the corners, so a test can leave empty space
    // between the geometry and the sector's faces. Its upper corner comes first, then its lower
    // one.
    sector->box = box;
    sector->materialCount = 1;
    return sector;
}

// Triangles along x from 0 to 100, each reaching two units on, over y and z from 0 to 10 with
// their corners on the box faces only.
BuildSector* LongSector()
{
    std::vector<std::vector<Vector3>> triangles;
    // Running i from 0 to 98 gives 99 triangles. The last spans x 98 to 100 and so ends exactly on
    // the box face, which leaves no empty space at that end.
    for (std::int32_t i = 0; i <= 98; ++i) {
        const float x = static_cast<float>(i);
        triangles.push_back({{x, 0, 0}, {x + 2, 10, 0}, {x, 10, 10}});
    }
    return SectorOfTriangles(triangles, BoundingBox{Vector3{100, 10, 10}, Vector3{0, 0, 0}});
}

// Calls the strategies directly on hand-made sectors, without a world build around them. SetUp
// therefore puts in place the current parameters and the import state, and TearDown takes them
// away again. Sectors passed through Keep and lists made by OneBox belong to the fixture, so a
// test must not destroy them itself.
class StrategyTest : public BuilderTest {
protected:
    void SetUp() override
    {
        BuilderTest::SetUp();
        WorldImportParametersInit(&m_parameters);
        // The strategies read the parameters through this pointer, so a test can change
        // m_parameters.mostPolygons later and the next call already goes by the new limit.
        WorldImportSetCurrentParameters(&m_parameters);
        WorldImportStateBegin(0);
    }

    void TearDown() override
    {
        for (BuildSector* sector : m_sectors) {
            BuildSectorDestroy(sector);
        }
        WorldImportPartitionCleanup();
        WorldImportStateEnd();
        // The current parameters point into this fixture object, which ends with the test, so the
        // pointer has to be cleared here.
        WorldImportSetCurrentParameters(nullptr);
        // The lists go after the partition clean-up and the end of the state, so the boxes behind
        // the table's slots are still alive while those calls run.
        for (BoxList* list : m_lists) {
            BoxListDestroy(list);
        }
        BuilderTest::TearDown();
    }

    BuildSector* Keep(BuildSector* sector)
    {
        m_sectors.push_back(sector);
        return sector;
    }

    // A list of one box of weight 1 in the table's slot.
    void OneBox(std::int32_t slot, const BoundingBox& box, float weight = 1.0f)
    {
        BoxList* list = BoxListAdd(BoxListCreate(), 1);
        list->boxes[0] = WeightedBox{box, weight};
        // A second call for the same slot replaces the pointer in the table, while the earlier
        // list stays in m_lists until TearDown. A test can thus change the box halfway through
        // without leaking the first list.
        m_lists.push_back(list);
        WorldImportSetPartitionTable(slot, list);
    }

    // Asks the selector installed in the table.
    float Select(BuildSector* sector, PartitionEvaluation* partition, std::int32_t depth = 1)
    {
        // Depth counts from 1, which is the root sector.
        PartitionDepth record{depth};
        // The table holds plain void pointers, so the selector is cast back to the exact function
        // type it was stored from. Calling it through another signature would be undefined
        // behaviour.
        auto selector = reinterpret_cast<PartitionSelector>(WorldImportGetPartitionTable(kPartitionSelector));
        return selector(sector, &record, partition, WorldImportGetPartitionTable(kPartitionSelectorData));
    }

    WorldImportParameters m_parameters{};

private:
    std::vector<BuildSector*> m_sectors;
    std::vector<BoxList*> m_lists;
};

TEST_F(StrategyTest, DefaultSelectorCutsJustAboveGeometryFillingTheLowerHalf)
{
    // Geometry from y 0 to 4 in a sector reaching to y 10.
    BuildSector* sector =
        Keep(SectorOfTriangles({{{0, 0, 0}, {10, 4, 0}, {0, 2, 10}}, {{10, 0, 10}, {0, 4, 10}, {10, 1, 0}}},
                               BoundingBox{Vector3{10, 10, 10}, Vector3{0, 0, 0}}));
    WorldImportSetPartitionMode(0, nullptr);
    PartitionEvaluation partition{};
    // The geometry fills x and z from 0 to 10, so y alone has empty space. The expected cost is
    // the negated thickness of that space, 10 - 4 = 6, without taking off the small gap the plane
    // keeps from the geometry.
    EXPECT_FLOAT_EQ(Select(sector, &partition), -6.0f);
    EXPECT_EQ(partition.type, kPlaneY);
    // The plane lies about 0.001 above the highest corner at y 4 and not on it, so neither
    // triangle touches it. Both count as left, the side below the plane.
    EXPECT_GT(partition.value, 4.001f);
    EXPECT_LT(partition.value, 4.0011f);
    EXPECT_EQ(partition.left, 2);
    EXPECT_EQ(partition.right, 0);
}

TEST_F(StrategyTest, DefaultSelectorGivesNoPlaneToASectorWithinTheLimitsWithoutEmptySpace)
{
    BuildSector* sector = Keep(LongSector());
    WorldImportSetPartitionMode(0, nullptr);
    PartitionEvaluation partition{};
    // The 99 triangles are within the default limits and reach the box faces on all three axes, so
    // there is neither a need to cut nor a gap worth cutting off.
    EXPECT_EQ(Select(sector, &partition), kNoPlane);
    // With 99 triangles against a limit of 50 the same sector now has to be cut, and x is its
    // longest axis with 100 units against 10.
    m_parameters.mostPolygons = 50;
    EXPECT_NE(Select(sector, &partition), kNoPlane);
    EXPECT_EQ(partition.type, kPlaneX);
}

TEST_F(StrategyTest, DefaultSelectorNeverCutsAnAvoidBox)
{
    BuildSector* sector = Keep(LongSector());
    m_parameters.mostPolygons = 50;
    WorldImportSetPartitionMode(0, nullptr);
    PartitionEvaluation partition{};
    // Across the middle: the median candidates stay out of it.
    OneBox(kPartitionAvoidBoxes, BoundingBox{Vector3{52, 11, 11}, Vector3{48, -1, -1}});
    ASSERT_NE(Select(sector, &partition), kNoPlane);
    EXPECT_EQ(partition.type, kPlaneX);
    // A plane exactly on a face of the box, at 48 or 52, counts as staying out of it. Only values
    // strictly between the two would cut the box.
    EXPECT_TRUE(partition.value <= 48.0f || partition.value >= 52.0f) << partition.value;
    // Over every median candidate and the x and y mid-planes: the z mid-plane misses it.
    OneBox(kPartitionAvoidBoxes, BoundingBox{Vector3{70, 11, 4}, Vector3{30, -1, -1}});
    // The x mid-plane at 50 lies within 30 to 70 and the y mid-plane at 5 within -1 to 11, while
    // the box ends at z 4, below the z mid-plane at 5. The cost of -10 is the negated z extent.
    EXPECT_FLOAT_EQ(Select(sector, &partition), -10.0f);
    EXPECT_EQ(partition.type, kPlaneZ);
    EXPECT_EQ(partition.value, 5.0f);
}

TEST_F(StrategyTest, FallbackSelectorTakesTheLongestMidPlaneAndMayRespectAvoidBoxes)
{
    BuildSector* sector = Keep(LongSector());
    // It lies across the x and z mid-planes and above the y mid-plane.
    OneBox(kPartitionAvoidBoxes, BoundingBox{Vector3{70, 11, 11}, Vector3{30, 6, 4}});
    WorldImportSetPartitionCallbacks(&PartitionSelectFallback, &PartitionTerminateNever);
    PartitionEvaluation partition{};
    // The selector gets the address of this variable and reads it at every call, so setting it to
    // 0 further down takes effect without installing the data again.
    std::int32_t ignore = 1;
    WorldImportSetPartitionData(&ignore, nullptr);
    // While the box is ignored the longest axis wins, at minus its extent of 100. Once it is
    // respected, x at 50 (in 30 to 70) and z at 5 (in 4 to 11) drop out, and y at 5 passes below
    // the box's 6.
    EXPECT_FLOAT_EQ(Select(sector, &partition), -100.0f);
    EXPECT_EQ(partition.type, kPlaneX);
    ignore = 0;
    EXPECT_FLOAT_EQ(Select(sector, &partition), -10.0f);
    EXPECT_EQ(partition.type, kPlaneY);
}

struct SelectorCase {
    const char* name;
    PartitionSelector selector;
    void* data;
};

// These have static storage and are not const because the test cases below keep their addresses as
// void pointers, from the instantiation until the tests run.
std::int32_t twenty = 20;
std::int32_t oneMaterial = 1;
std::int32_t eightDivisions = 8;
Vector3 smallSize{4.0f, 4.0f, 4.0f};

// Whole worlds are built here from parameters passed to the build, so the plain builder fixture is
// enough and StrategyTest's own parameters and state are not needed.
class LibrarySelector : public BuilderTest, public ::testing::WithParamInterface<SelectorCase> {};

// The selector under test, through a wrapper that counts the planes it gives.
PartitionSelector wrapped = nullptr;
std::int32_t planesGiven = 0;

// Stands in the table in place of the selector under test and passes the sector, depth and data on
// unchanged. The test must set wrapped before it starts a build, since this calls through it
// without a check.
float CountPlanes(BuildSector* sector, PartitionDepth* depth, PartitionEvaluation* partition, void* data)
{
    const float cost = wrapped(sector, depth, partition, data);
    planesGiven += cost != kNoPlane ? 1 : 0;
    return cost;
}

TEST_P(LibrarySelector, InstalledSelectorPartitionsATerrainAndKeepsItsArea)
{
    WorldImport* import = MakeTerrainImport(24);
    WorldImportParameters parameters;
    WorldImportParametersInit(&parameters);
    parameters.mostPolygons = 128;
    // A preferred box over part of the terrain, for the selectors that look at them.
    BoxList* preferred = BoxListAdd(BoxListCreate(), 1);
    preferred->boxes[0] = WeightedBox{BoundingBox{Vector3{10, 5, 20}, Vector3{3, -5, 6}}, 0.5f};
    WorldImportSetPartitionTable(kPartitionPreferredBoxes, preferred);
    wrapped = GetParam().selector;
    planesGiven = 0;
    WorldImportSetPartitionTable(kPartitionSelector, reinterpret_cast<void*>(&CountPlanes));
    // The data slot still holds what the wrapped selector expects, because CountPlanes hands it
    // through untouched.
    WorldImportSetPartitionTable(kPartitionSelectorData, GetParam().data);
    WorldImportSetPartitionTable(kPartitionTerminator, reinterpret_cast<void*>(&PartitionTerminateLimits));
    World* world = WorldImportCreateWorld(import, &parameters);
    ASSERT_NE(world, nullptr);
    // Nine sectors of at most 128 triangles hold up to 1152 triangles.
    EXPECT_GE(CountSectors(world), 9);
    // A count of sectors alone would not show that the selector had a part in them. This fails for
    // one that gives no plane at all.
    EXPECT_GT(planesGiven, 0);
    const auto expected = ImportAreas(import);
    const auto built = WorldAreas(world);
    for (const auto& [material, area] : expected) {
        // Areas are compared per material, so a triangle that is lost, doubled or moved to another
        // material shows up. The tolerance is relative, one part in ten thousand, and a material
        // missing from the world makes at() throw, which fails the test.
        EXPECT_NEAR(built.at(material), area, area * 1e-4);
    }
    WorldWalkSectors(world->root, [&](WorldSector* sector) {
        EXPECT_LE(sector->triangleCount, parameters.mostPolygons);
        return true;
    });
    WorldDestroy(world);
    BoxListDestroy(preferred);
    WorldImportDestroy(import);
}

// The last argument turns each case's name into part of the test's name, so names must be unique
// and hold nothing but letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Library, LibrarySelector,
                         ::testing::Values(SelectorCase{"Balanced", &PartitionSelectBalanced, nullptr},
                                           SelectorCase{"Preferred", &PartitionSelectPreferred, nullptr},
                                           SelectorCase{"PreferredWeighted", &PartitionSelectPreferredWeighted,
                                                        nullptr},
                                           SelectorCase{"Median", &PartitionSelectMedian, &twenty},
                                           SelectorCase{"MaterialSplit", &PartitionSelectMaterialSplit, &oneMaterial},
                                           SelectorCase{"MaterialRegions", &PartitionSelectMaterialRegions, nullptr},
                                           SelectorCase{"AxisPlanes", &PartitionSelectAxisPlanes, nullptr},
                                           SelectorCase{"HeightBands", &PartitionSelectHeightBands, nullptr},
                                           SelectorCase{"ByDepth", &PartitionSelectByDepth, &smallSize},
                                           SelectorCase{"Grid", &PartitionSelectGrid, &eightDivisions},
                                           SelectorCase{"EmptySpace", &PartitionSelectEmptySpace, nullptr}),
                         [](const ::testing::TestParamInfo<SelectorCase>& info) { return info.param.name; });

TEST_F(StrategyTest, MaterialBoxCandidatesAreTheFacesOfEachMaterialsBox)
{
    BuildSector* sector = Keep(LongSector());
    sector->materialCount = 2;
    // Index 3 is the entry that closes the first triangle, behind its three corners, and it is the
    // one that holds the material.
    sector->entries.items[3].materialIndex = 1;  // the first triangle, from x 0 to 2
    std::vector<std::pair<std::int32_t, float>> planes;
    PartitionDepth depth{1};
    PartitionEvaluation candidate{};
    // The counter is the whole state of the walk: each value asks for one candidate, and a return
    // of 0 ends it. Two materials with six faces each give the counters 0 to 11.
    for (std::int32_t counter = 0; PartitionCandidatesMaterialBoxes(sector, &depth, &candidate, nullptr, counter) != 0;
         ++counter) {
        planes.emplace_back(candidate.type, candidate.value);
    }
    // Material 0 keeps the triangles starting at x 1 to 98, so its box runs from 1 to 100;
    // material 1 has the first triangle, from 0 to 2. For each axis the upper face comes before
    // the lower one.
    const std::vector<std::pair<std::int32_t, float>> expected{
        {kPlaneX, 100.0f}, {kPlaneX, 1.0f}, {kPlaneY, 10.0f}, {kPlaneY, 0.0f}, {kPlaneZ, 10.0f}, {kPlaneZ, 0.0f},
        {kPlaneX, 2.0f},   {kPlaneX, 0.0f}, {kPlaneY, 10.0f}, {kPlaneY, 0.0f}, {kPlaneZ, 10.0f}, {kPlaneZ, 0.0f}};
    EXPECT_EQ(planes, expected);
}

TEST_F(StrategyTest, TerminatorsStopWhereTheirDataSays)
{
    BuildSector* sector = Keep(LongSector());
    std::int32_t depthThree = 3;
    float eleven = 11.0f;
    float hundred = 100.0f;
    Vector3 larger{101.0f, 11.0f, 11.0f};
    Vector3 exact{100.0f, 10.0f, 10.0f};
    HeightGrading grading{120.0f, 0.5f, 0.0f, 100.0f, 1.0f};
    HeightGrading tight{4.0f, 0.5f, 0.0f, 100.0f, 1.0f};
    struct Case {
        const char* name;
        PartitionTerminator terminator;
        void* data;
        std::int32_t depth;
        int stops;
    };
    // The cases sit on the edges of the conditions for a sector of 100 by 10 by 10. The depth
    // stops from 3 on, an extent equal to the size limit of 100 already stops, but "smaller than"
    // is strict, so equal extents do not. The two height gradings differ in their first number
    // alone, 120 against 4.
    const Case cases[] = {
        {"never", &PartitionTerminateNever, nullptr, 60, 0},
        {"vertex count", &PartitionTerminateVertexCount, nullptr, 1, 1},
        {"limits", &PartitionTerminateLimits, nullptr, 1, 1},
        {"depth reached", &PartitionTerminateDepth, &depthThree, 3, 1},
        {"depth not reached", &PartitionTerminateDepth, &depthThree, 2, 0},
        {"size too small", &PartitionTerminateSize, &eleven, 1, 0},
        {"size", &PartitionTerminateSize, &hundred, 1, 1},
        {"smaller than", &PartitionTerminateSmallerThan, &larger, 1, 1},
        {"not smaller than", &PartitionTerminateSmallerThan, &exact, 1, 0},
        {"height graded", &PartitionTerminateHeightGraded, &grading, 1, 1},
        {"height graded tight", &PartitionTerminateHeightGraded, &tight, 1, 0},
    };
    for (const Case& c : cases) {
        WorldImportSetPartitionTable(kPartitionTerminator, reinterpret_cast<void*>(c.terminator));
        WorldImportSetPartitionTable(kPartitionTerminatorData, c.data);
        auto terminator = reinterpret_cast<PartitionTerminator>(WorldImportGetPartitionTable(kPartitionTerminator));
        PartitionDepth depth{c.depth};
        EXPECT_EQ(terminator(sector, &depth, WorldImportGetPartitionTable(kPartitionTerminatorData)), c.stops)
            << c.name;
    }
    // The limit is lowered after the loop because the "limits" case above relies on the default.
    // Now 99 triangles exceed 50 and the same terminator lets partitioning go on.
    m_parameters.mostPolygons = 50;
    PartitionDepth root{1};
    EXPECT_EQ(PartitionTerminateLimits(sector, &root, nullptr), 0);
}

TEST_F(StrategyTest, CostFunctionsScoreAnEvaluatedPlane)
{
    BuildSector* sector = Keep(LongSector());
    PartitionEvaluation at25{};
    ASSERT_TRUE(WorldImportPartitionEvaluatePlane(sector, kPlaneX, 25.0f, &at25));
    // Only the triangle from 24 to 26 crosses: the one from 23 ends in the plane, so it lies left.
    EXPECT_EQ(at25.crossing, 1);
    // Triangles 0 to 23 end at or before x 25 and 25 to 98 start at or after it, 24 and 74 of
    // them. A sum of 99 means that the crossing triangle is counted on one side, not on both or
    // neither.
    EXPECT_EQ(at25.left + at25.right, 99);
    // The plane z = 0 is a face of the sector. Each triangle has two corners in it and one at z
    // 10, so none lies flat in the plane and all are on one side, which the balance costs answer
    // with kNoPlane.
    PartitionEvaluation floor{};
    ASSERT_TRUE(WorldImportPartitionEvaluatePlane(sector, kPlaneZ, 0.0f, &floor));
    float two = 2.0f;
    struct Case {
        const char* name;
        PartitionCost cost;
        PartitionEvaluation* partition;
        void* data;
        float expected;
    };
    // The sector's diagonal is the root of 100² + 10² + 10², about 101, so the ratio to the x
    // extent comes to about 1.01.
    const float diagonal = std::sqrt(100.0f * 100.0f + 200.0f);
    // At x 25 the larger part is 75 of 100 units, and (0.75 - 0.5) × 2 gives the position balance
    // of 0.5. With a single material in the sector, one is shared by both sides and the material
    // difference and balance are 0.
    const Case cases[] = {
        {"crossing", &PartitionCostCrossing, &at25, nullptr, 1.0f},
        {"position balance", &PartitionCostPositionBalance, &at25, nullptr, 0.5f},
        {"diagonal ratio", &PartitionCostDiagonalRatio, &at25, nullptr, diagonal / 100.0f},
        {"extent", &PartitionCostExtent, &at25, nullptr, -100.0f},
        {"coplanar area", &PartitionCostCoplanarArea, &floor, nullptr, 0.0f},
        {"coplanar ratio at a face", &PartitionCostCoplanarRatio, &floor, &two, kNoPlane},
        {"compound off balance", &PartitionCostCompound, &floor, nullptr, kNoPlane},
        {"shared materials", &PartitionCostSharedMaterials, &at25, nullptr, 1.0f},
        {"material difference", &PartitionCostMaterialDifference, &at25, nullptr, 0.0f},
        {"material balance", &PartitionCostMaterialBalance, &at25, nullptr, 0.0f},
        {"avoid boxes without boxes", &PartitionCostAvoidBoxes, &at25, nullptr, 0.0f},
        {"balance at a face", &PartitionCostBalance, &floor, nullptr, kNoPlane},
    };
    PartitionDepth depth{1};
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(c.cost(sector, &depth, c.partition, c.data), c.expected) << c.name;
    }
    const float count = PartitionCostCountBalance(sector, &depth, &at25, nullptr);
    // The scale runs from 0 for an even split to 1 with everything on one side. The larger count
    // is taken from the evaluation, so the check holds whichever side the crossing triangle went
    // to.
    EXPECT_FLOAT_EQ(count, (std::max(at25.left, at25.right) / 99.0f - 0.5f) * 2.0f);
    // A box across the plane: without a weight it rules the plane out, with one it costs weight × box weight.
    OneBox(kPartitionAvoidBoxes, BoundingBox{Vector3{30, 5, 5}, Vector3{20, 1, 1}}, 3.0f);
    EXPECT_EQ(PartitionCostAvoidBoxes(sector, &depth, &at25, nullptr), kNoPlane);
    EXPECT_FLOAT_EQ(PartitionCostAvoidBoxes(sector, &depth, &at25, &two), 6.0f);
    // The same box containing the whole sector is ignored.
    OneBox(kPartitionAvoidBoxes, BoundingBox{Vector3{200, 50, 50}, Vector3{-1, -1, -1}});
    // No weight is passed, which ruled the plane out a moment ago, yet the cost is 0. A box around
    // the whole sector is crossed by every plane inside it, so counting it would leave no plane to
    // choose.
    EXPECT_EQ(PartitionCostAvoidBoxes(sector, &depth, &at25, nullptr), 0.0f);
}

}  // namespace
}  // namespace ox::test
