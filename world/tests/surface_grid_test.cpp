/*
 * Fills small surface grids by hand and compares their answers with values worked out on paper.
 * Smooth look-ups blend the four points of a cell, nearest-point look-ups round to one point, and
 * the ray march takes samples along a line. Positions off the grid, infinities and NaN must still
 * read inside the arrays, and a grid of unusable size answers with zeros. Impact effects are
 * checked through a probe that reports what was spawned in the current effect manager.
 */
#include "engine/world/tests/particle_fixture.h"
#include "presentation/effects/effect_manager.h"
#include "world/surface_grid.h"

#include "world/tests/effect_probe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace gd {

namespace {

// cellsPerSide counts points, so the world box ends one cell size short of cellsPerSide *
// cellSize.
SLevelDefinition GridLevel(int cellsPerSide, float cellSize)
{
    SLevelDefinition level;
    level.iNumTerrainCells = cellsPerSide;
    level.fCellSize = cellSize;
    level.vHighWorldBBox = Vec3((cellsPerSide - 1) * cellSize, 500.0f, (cellsPerSide - 1) * cellSize);
    return level;
}

// Points are stored row by row along x, with z choosing the row: in a 3 x 3 grid, (1, 1) is index
// 4.
float& Height(CSurfaceGrid& grid, int ix, int iz)
{
    return grid.heights[static_cast<std::size_t>(iz * grid.cellsPerSide + ix)];
}

// The height of 1000 is arbitrary, since look-ups use x and z alone.
Vec3 At(float x, float z)
{
    return Vec3(x, 1000.0f, z);
}

TEST(SurfaceGrid, BilinearHeightsOfTheThreeByThreeExample)
{
    CSurfaceGrid grid(GridLevel(3, 10.0f));
    // One raised point among zeros makes the weights visible. (5, 5) lies midway between four
    // points and gets a quarter of 10; (15, 10) lies midway between two and gets half.
    Height(grid, 1, 1) = 10.0f;
    EXPECT_FLOAT_EQ(grid.GetHeight(At(10, 10)), 10.0f);
    EXPECT_FLOAT_EQ(grid.GetHeight(At(5, 5)), 2.5f);
    EXPECT_FLOAT_EQ(grid.GetHeight(At(15, 10)), 5.0f);
    EXPECT_FLOAT_EQ(grid.GetHeight(Vec3(15, -300, 10)), 5.0f);  // y plays no part
}

TEST(SurfaceGrid, HalfwayCellRoundsToEvenAndReadsTheFarPoint)
{
    CSurfaceGrid grid(GridLevel(5, 10.0f));
    for (int iz = 0; iz < 5; ++iz) {
        for (int ix = 0; ix < 5; ++ix) {
            // The heights are linear in x and z, so blending reproduces them exactly and a wrong
            // cell shows up as a wrong number.
            Height(grid, ix, iz) = static_cast<float>(ix + 10 * iz);
        }
    }
    // x / cellSize = 3.0: 2.5 rounds to the even 2, fx = 1.0, so the height is that of point 3.
    EXPECT_FLOAT_EQ(grid.GetHeight(At(30, 0)), 3.0f);
    // 1.5 rounds to 2 as well: x / cellSize = 2.0 gives point 2 through fx = 0.
    EXPECT_FLOAT_EQ(grid.GetHeight(At(20, 0)), 2.0f);
    // 2.5 - 0.5 and 3.5 - 0.5 are whole numbers, so no tie arises here: cell (2, 3) with both
    // fractions at 0.5.
    EXPECT_FLOAT_EQ(grid.GetHeight(At(25, 35)), 2.5f + 35.0f);
}

TEST(SurfaceGrid, PositionsOffTheGridTakeTheBorderCells)
{
    CSurfaceGrid grid(GridLevel(3, 10.0f));
    Height(grid, 0, 0) = 1.0f;
    Height(grid, 1, 0) = 2.0f;
    Height(grid, 2, 0) = 3.0f;
    Height(grid, 2, 2) = 9.0f;
    // 1e30 divided by the cell size does not fit an int, so these values also cover the conversion
    // to a cell index. The bounds are the lowest and highest stored heights, which a blend cannot
    // leave.
    for (float x : {25.0f, 40.0f, 1000.0f, 1e30f, -5.0f, -1e30f}) {
        const float height = grid.GetHeight(At(x, 0));
        EXPECT_GE(height, 0.0f) << x;
        EXPECT_LE(height, 9.0f) << x;
    }
    EXPECT_FLOAT_EQ(grid.GetHeight(At(1000, 0)), 2.0f);  // fx = 0 of the far cell: point 1 of the last cell
    // A comparison with NaN is false, so a NaN result needs its own test. Either outcome is
    // accepted; the look-up just has to return.
    EXPECT_TRUE(std::isnan(grid.GetHeight(At(NAN, 0))) || grid.GetHeight(At(NAN, 0)) <= 9.0f);
}

TEST(SurfaceGrid, NearestPointLookUpsRoundAndStayOnTheGrid)
{
    CSurfaceGrid grid(GridLevel(3, 10.0f));
    for (int ix = 0; ix < 3; ++ix) {
        // Along the first row the heights are 1, 2, 3 and the types 10, 11, 12, so each answer
        // names the column that was read.
        Height(grid, ix, 0) = static_cast<float>(ix + 1);
        grid.surfaceTypes[static_cast<std::size_t>(ix)] = static_cast<std::uint8_t>(10 + ix);
    }
    grid.normals[1] = Vec3(0, 2, 0);
    // 14.9 / 10 = 1.49 rounds to column 1, and 15.1 / 10 = 1.51 to column 2.
    EXPECT_EQ(grid.GetCellHeight(At(14.9f, 0)), 2.0f);
    EXPECT_EQ(grid.GetCellHeight(At(15.1f, 0)), 3.0f);
    EXPECT_EQ(grid.GetCellHeight(At(5.0f, 0)), 1.0f);  // 0.5 rounds to the even 0
    EXPECT_EQ(grid.GetSurfaceType(At(14.9f, 0)), 11);
    EXPECT_EQ(grid.GetCellNormal(At(10, 0)).y, 2.0f);  // not normalised: the stored value
    const float far[] = {-1e30f, -40.0f, 40.0f, 1e30f, std::numeric_limits<float>::infinity(), NAN};
    for (float x : far) {
        for (float z : far) {
            // Only the first row has types set, so any other point on the grid answers 0. A value
            // outside 0 and 10 to 12 would come from beyond the array.
            const std::uint8_t type = grid.GetSurfaceType(At(x, z));
            EXPECT_TRUE(type == 0 || (type >= 10 && type <= 12)) << x << "," << z;
            // The results are not compared: these two calls only have to get through the same
            // extreme positions.
            grid.GetCellHeight(At(x, z));
            grid.GetCellNormal(At(x, z));
        }
    }
    // x is held at the last column and z at the first row, each on its own, which gives type 12.
    EXPECT_EQ(grid.GetSurfaceType(At(40, -40)), 12);
}

TEST(SurfaceGrid, NormalsAreInterpolatedAndNormalised)
{
    CSurfaceGrid grid(GridLevel(2, 10.0f));
    grid.normals[0] = Vec3(1, 0, 0);
    grid.normals[1] = Vec3(0, 1, 0);
    // Halfway between the two points the blend is (0.5, 0.5, 0), of length 0.7071. Dividing by
    // that length gives 0.7071 for x and y, the square root of 0.5.
    const Vec3 normal = grid.GetNormal(At(5, 0));
    EXPECT_FLOAT_EQ(normal.x, std::sqrt(0.5f));
    EXPECT_FLOAT_EQ(normal.y, std::sqrt(0.5f));
    Vec3 both;
    // The second point's height of 4 beside a 0 gives 2 halfway, while the normal must match the
    // one from GetNormal.
    Height(grid, 1, 0) = 4.0f;
    EXPECT_FLOAT_EQ(grid.GetHeightAndNormal(At(5, 0), both), 2.0f);
    EXPECT_FLOAT_EQ(both.x, normal.x);
    // Where every normal is still zero the sum stays zero.
    const Vec3 zero = grid.GetNormal(At(5, 10));
    // A zero vector has no length to divide by, so exact zeros here also rule out NaN from
    // normalising.
    EXPECT_EQ(zero.x, 0.0f);
    EXPECT_EQ(zero.y, 0.0f);
    EXPECT_EQ(zero.z, 0.0f);
}

TEST(SurfaceGrid, RayMarchStopsAtTheFirstSampleBelowTheTerrain)
{
    CSurfaceGrid grid(GridLevel(11, 10.0f));
    // Flat ground at 65 makes each result depend on the ray alone. The grid covers 0 to 100 in x
    // and z.
    for (float& h : grid.heights) {
        h = 65.0f;
    }
    const Vec3 down(0, -1, 0);
    // From 100 down in steps of 5: 100, 95, ..., 65 is not below, 60 at travelled 40 is; 36 up gives 35.
    EXPECT_FLOAT_EQ(grid.TraceRay(Vec3(50, 100, 50), down, 100, 5), 0.40f);
    // The samples are 99, 94, ..., 69, 64. The last is the first below 65, after 35 of 100 units,
    // and the result is that fraction; 1.0 stands for no hit.
    EXPECT_FLOAT_EQ(grid.TraceRay(Vec3(50, 99, 50), down, 100, 5), 0.35f);
    EXPECT_EQ(grid.TraceRay(Vec3(50, 200, 50), down, 100, 5), 1.0f);          // never reaches it
    EXPECT_EQ(grid.TraceRay(Vec3(50, 10, 50), down, 100, 5), 0.0f);           // starts below
    EXPECT_EQ(grid.TraceRay(Vec3(50, 10, 50), down, 0, 5), 1.0f);             // no length
    EXPECT_EQ(grid.TraceRay(Vec3(-1, 10, 50), down, 100, 5), 1.0f);           // off the grid
    EXPECT_EQ(grid.TraceRay(Vec3(95, 70, 50), Vec3(1, 0, 0), 100, 5), 1.0f);  // leaves it
    EXPECT_EQ(grid.TraceRay(Vec3(50, 100, 50), down, 100, 0), 1.0f);          // a step that does not advance
    EXPECT_EQ(grid.TraceRay(Vec3(50, 100, 50), down, 100, -5), 1.0f);
}

// The engine's particles show the effects' directions.
using SurfaceGridEffects = ox::test::ParticleTest;

TEST_F(SurfaceGridEffects, ImpactEffectsByWeaponEffect)
{
    CSurfaceGrid grid(GridLevel(3, 10.0f));
    for (Vec3& n : grid.normals) {
        // A length of 3 tells the two normals apart: the stored one shows z = 3 in the effect's
        // direction, the normalised one z = 1.
        n = Vec3(0, 0, 3);
    }
    const test::CEffectProbe effects{"Effect_particle_laserdirt01", "Effect_particle_exp02", "Effect_particle_exp04"};
    const Vec3 where(10, 0, 10);
    // An empty name is a hit effect of kind 2; a direction of 0 leaves the effect its own.
    const struct {
        int weaponEffect;
        const char* name;
        float directionZ;
    } table[] = {
        {0, "", 3.0f},  // the stored cell normal
        {2, "", 3.0f},
        {3, "Effect_particle_laserdirt01", 1.0f},  // the normalised normal
        {4, "Effect_particle_laserdirt01", 1.0f},
        {5, "Effect_particle_exp02", 1.0f},
        {6, "Effect_particle_exp04", 0.0f},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.weaponEffect);
        // Effects from earlier rows may still exist, so each row checks for one more than before
        // and not for a fixed total.
        const std::size_t before = test::CEffectProbe::Count();
        grid.SpawnImpactEffect(where, row.weaponEffect);
        ASSERT_EQ(test::CEffectProbe::Count(), before + 1);
        const CEffectInstance& spawned = test::CEffectProbe::Newest();
        // Rows without a name are told apart by hit kind, as the table gives no key to compare.
        if (*row.name == '\0') {
            EXPECT_EQ(test::CEffectProbe::NewestHitKind(), 2);
        } else {
            EXPECT_EQ(spawned.GetKey(), row.name);
        }
        EXPECT_EQ(spawned.GetPosition().x, 10.0f);
        EXPECT_EQ(test::CEffectProbe::Direction().z, row.directionZ);
    }
    const std::size_t before = test::CEffectProbe::Count();
    // Both numbers lie just outside the handled range, one at each end, and must spawn nothing.
    grid.SpawnImpactEffect(where, 7);
    grid.SpawnImpactEffect(where, -1);
    EXPECT_EQ(test::CEffectProbe::Count(), before);
}

TEST_F(SurfaceGridEffects, ImpactEffectsGoToTheEffectManagerOfTheMoment)
{
    // The grid outlives the first manager, so an effect manager pointer kept from the first spawn
    // would dangle at the second.
    CSurfaceGrid grid(GridLevel(3, 10.0f));
    {
        const test::CEffectProbe effects{"Effect_particle_exp04"};
        grid.SpawnImpactEffect(Vec3(10, 0, 10), 6);
    }
    // The game destroys the manager at shut-down; a game started again makes a new one.
    delete GetEffectManager();
    const test::CEffectProbe effects{"Effect_particle_exp04"};
    grid.SpawnImpactEffect(Vec3(10, 0, 10), 6);
    // The count is 1 and not 2: the effect from before belonged to the deleted manager.
    EXPECT_EQ(test::CEffectProbe::Count(), 1u);
}

TEST(SurfaceGrid, UnusableSizesKeepNoPointsAndAnswerWithZeros)
{
    // A grid needs at least two points a side to have a cell, and a positive cell size to divide
    // by. 20000 points a side would be 400 million points, or 6.8 GB at 17 bytes each.
    const SLevelDefinition levels[] = {GridLevel(1, 10.0f),   GridLevel(0, 10.0f), GridLevel(-5, 10.0f),
                                       GridLevel(3, 0.0f),    GridLevel(3, -1.0f), GridLevel(3, NAN),
                                       GridLevel(20000, 1.0f)};
    for (const SLevelDefinition& level : levels) {
        CSurfaceGrid grid(level);
        EXPECT_FALSE(grid.IsUsable()) << level.iNumTerrainCells << " " << level.fCellSize;
        // (5, 5) would lie inside a grid of normal size, so the zeros come from the missing points
        // and not from the position.
        EXPECT_EQ(grid.GetHeight(At(5, 5)), 0.0f);
        EXPECT_EQ(grid.GetCellHeight(At(5, 5)), 0.0f);
        EXPECT_EQ(grid.GetSurfaceType(At(5, 5)), 0);
        EXPECT_EQ(grid.GetNormal(At(5, 5)).y, 0.0f);
        EXPECT_EQ(grid.GetCellNormal(At(5, 5)).y, 0.0f);
        EXPECT_FALSE(grid.Load("./data/levels/level_01/skarnholm_valley_01.zip"));
    }
}

TEST(SurfaceGrid, AnswersNoMessage)
{
    // Two points a side is the smallest usable grid, so the refusals do not come from an unusable
    // size.
    CSurfaceGrid grid(GridLevel(2, 1.0f));
    EXPECT_FALSE(grid.SendSimpleMessage(kMsgSetName));
    EXPECT_FALSE(grid.SendSimpleMessage(kMsgDrive));
}

}  // namespace

}  // namespace gd
