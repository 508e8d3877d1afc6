/*
 * Checks debug drawing by capturing the lines it emits and comparing their corners, counts and
 * colours with hand-worked values. A test puts a line recorder in place, calls one drawing
 * function and reads the shared list through the recorder's static accessor. The list grows from
 * call to call, so tests that draw several times clear it before each new count. Helpers supply a
 * flat terrain hooked into the world, collision geoms and straight spline paths, which keeps the
 * expected numbers simple.
 */
#include "ai/ai_debug_drawing.h"
#include "ai/tests/line_recorder.h"
#include "ai/waypoint_graph.h"
#include "physics/debug_lines.h"
#include "platform/crt/random.h"
#include "world/spline_path.h"
#include "world/surface_grid.h"
#include "world/world_entity.h"

#include <gtest/gtest.h>

#include <ode/ode.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace gd {
namespace {

const SgdRGBA kRed(255, 0, 0, 128);
// The same colour packed with alpha in the top byte, then red, green and blue: alpha 128 is 0x80
// and red 255 is 0xFF, giving 0x80FF0000.
constexpr std::uint32_t kRedArgb = 0x80FF0000u;

// A terrain of 4 x 4 points 10 apart for the world while the test runs, every height 20.
class CFlatTerrain {
public:
    CFlatTerrain()
    {
        SLevelDefinition level;
        level.iNumTerrainCells = 4;
        level.fCellSize = 10.0f;
        m_grid = std::make_unique<CSurfaceGrid>(level);
        std::fill(m_grid->heights.begin(), m_grid->heights.end(), 20.0f);
        // The world gets a plain pointer while this object keeps ownership, so the object has to
        // outlive each drawing call that reads the terrain.
        GetWorld()->surfaceGrid = m_grid.get();
    }
    // The body runs before the members are destroyed, so the world drops its pointer while the
    // grid still exists. It is set to null, not to whatever was there before the test.
    ~CFlatTerrain() { GetWorld()->surfaceGrid = nullptr; }
    CSurfaceGrid& Grid() { return *m_grid; }

private:
    std::unique_ptr<CSurfaceGrid> m_grid;
};

// The low and high corners of the recorded lines.
void ExpectBounds(const std::vector<SRecordedLine>& lines, const Vec3& low, const Vec3& high)
{
    // The list must not be empty, because the first point seeds both running corners.
    Vec3 seenLow = lines.front().from;
    Vec3 seenHigh = lines.front().from;
    for (const SRecordedLine& line : lines) {
        for (const Vec3& p : {line.from, line.to}) {
            seenLow = Vec3(std::min(seenLow.x, p.x), std::min(seenLow.y, p.y), std::min(seenLow.z, p.z));
            seenHigh = Vec3(std::max(seenHigh.x, p.x), std::max(seenHigh.y, p.y), std::max(seenHigh.z, p.z));
        }
        // Every box edge runs along one axis.
        const Vec3 d = line.to - line.from;
        // The sum counts the axes along which the edge moves. A zero-length edge would give 0 and
        // a diagonal 2 or 3, so both fail.
        EXPECT_EQ((d.x != 0.0f) + (d.y != 0.0f) + (d.z != 0.0f), 1);
    }
    EXPECT_FLOAT_EQ(seenLow.x, low.x);
    EXPECT_FLOAT_EQ(seenLow.y, low.y);
    EXPECT_FLOAT_EQ(seenLow.z, low.z);
    EXPECT_FLOAT_EQ(seenHigh.x, high.x);
    EXPECT_FLOAT_EQ(seenHigh.y, high.y);
    EXPECT_FLOAT_EQ(seenHigh.z, high.z);
}

TEST(DebugDrawing, AMarkerIsAWhiteBoxAboveTheNearestTerrainCell)
{
    CFlatTerrain terrain;
    CLineRecorder recorder;
    DrawDebugMarker(Vec3(12.0f, 500.0f, 18.0f));
    const std::vector<SRecordedLine>& lines = CLineRecorder::Lines();
    ASSERT_EQ(lines.size(), 12u);
    for (const SRecordedLine& line : lines) {
        EXPECT_EQ(line.argb, kDebugLineWhite);
    }
    // The marker keeps x 12 and z 18 and reaches 1.5 to each side: 10.5..13.5 and 16.5..19.5. The
    // given height of 500 plays no part: the box runs from 1.5 to 7.5 above the terrain's 20.
    ExpectBounds(lines, Vec3(10.5f, 21.5f, 16.5f), Vec3(13.5f, 27.5f, 19.5f));
}

TEST(DebugDrawing, ABoxHasTwelveEdgesInItsColour)
{
    CLineRecorder recorder;
    DrawBox(Vec3(-1.0f, 2.0f, 3.0f), Vec3(4.0f, 5.0f, 6.0f), kRed);
    const std::vector<SRecordedLine>& lines = CLineRecorder::Lines();
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_EQ(lines.front().argb, kRedArgb);
    ExpectBounds(lines, Vec3(-1.0f, 2.0f, 3.0f), Vec3(4.0f, 5.0f, 6.0f));
}

TEST(DebugDrawing, TracerSegmentsAreSixUnitPiecesAtARandomWholeDistance)
{
    CLineRecorder recorder;
    DrawTracerSegment(Vec3(1.0f, 2.0f, 3.0f), Vec3(1.0f, 2.0f, 3.0f));
    EXPECT_TRUE(CLineRecorder::Lines().empty()) << "origin equal to target draws nothing";

    // Along x for 20 units: starts 0..20, each piece 6 long, in the tracer's translucent white.
    crt::SeedRandom(7);
    // One flag for each whole start from 0 to 20, both ends included, hence 21. The fixed seed
    // makes the sequence of shots repeatable.
    bool sawStart[21] = {};
    for (int shot = 0; shot < 400; ++shot) {
        CLineRecorder::Lines().clear();
        DrawTracerSegment(Vec3(0.0f, 1.0f, 0.0f), Vec3(20.0f, 1.0f, 0.0f));
        ASSERT_EQ(CLineRecorder::Lines().size(), 1u);
        const SRecordedLine& line = CLineRecorder::Lines().front();
        EXPECT_EQ(line.argb, 0xC0FFFFFFu);
        const float start = line.from.x;
        // These two bounds are fatal checks because the rounded start indexes the array below.
        // Anything from -0.05 to 20.05 rounds into 0..20.
        ASSERT_GE(start, -0.05f);
        ASSERT_LE(start, 20.05f);
        const float whole = std::round(start);
        EXPECT_NEAR(start, whole, 0.05f) << "a whole distance along the unit direction";
        // The piece is not cut at the target: a start of 20 ends at 26.
        EXPECT_NEAR(line.to.x - line.from.x, 6.0f, 0.05f);
        sawStart[static_cast<int>(whole)] = true;
    }
    EXPECT_TRUE(std::all_of(std::begin(sawStart), std::end(sawStart), [](bool seen) { return seen; }));

    // A line shorter than 6 counts as 6 long: the piece may start anywhere up to 6.
    crt::SeedRandom(3);
    float farthest = 0.0f;
    for (int shot = 0; shot < 200; ++shot) {
        CLineRecorder::Lines().clear();
        DrawTracerSegment(Vec3(), Vec3(0.0f, 0.0f, 2.0f));
        farthest = std::max(farthest, CLineRecorder::Lines().front().from.z);
    }
    // The target is only 2 away, yet over 200 shots the farthest start has to reach 6, so that
    // piece lies wholly beyond the target.
    EXPECT_NEAR(farthest, 6.0f, 0.05f);
}

TEST(DebugDrawing, CrossesArePostsWithCrossbarsAndTheCircleStepsBy006Radians)
{
    CLineRecorder recorder;
    DrawPathCross(5.0f, 7.0f);
    DrawWaypointCross(5.0f, 7.0f);
    const std::vector<SRecordedLine>& lines = CLineRecorder::Lines();
    // Three lines per cross, post first: 0 to 2 belong to the path cross and 3 to 5 to the
    // waypoint cross, whose post is 40 high instead of 50. The bars reach 2 to each side of (5,
    // 7), so x runs 3..7 and z 5..9.
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0].from.y, 0.0f);
    EXPECT_EQ(lines[0].to.y, 50.0f);
    EXPECT_EQ(lines[1].from.x, 3.0f);
    EXPECT_EQ(lines[1].to.x, 7.0f);
    EXPECT_EQ(lines[2].from.z, 5.0f);
    EXPECT_EQ(lines[2].to.z, 9.0f);
    EXPECT_EQ(lines[3].to.y, 40.0f);

    CLineRecorder::Lines().clear();
    DrawWaypointCircle(0.0f, 0.0f, 10.0f);
    // a = 0, 0.06, ..., 6.24: 105 crosses of 3 lines.
    EXPECT_EQ(CLineRecorder::Lines().size(), 105u * 3u);
}

// ODE geoms in no space: a box of the given size at a place, or a sphere.
class COdeGeoms : public testing::Test {
protected:
    void SetUp() override { dInitODE2(0); }
    void TearDown() override
    {
        // With no space to own them, the geoms are destroyed one by one here, and this has to
        // happen before ODE is closed.
        for (dGeomID geom : m_geoms) {
            dGeomDestroy(geom);
        }
        dCloseODE();
    }
    dGeomID Box(dReal x, dReal y, dReal z, dReal size)
    {
        dGeomID geom = dCreateBox(nullptr, size, size, size);
        // The position is the box's centre, so its bounds lie half the size to each side.
        dGeomSetPosition(geom, x, y, z);
        m_geoms.push_back(geom);
        return geom;
    }
    std::vector<dGeomID> m_geoms;
};

using KorvathPartBounds = COdeGeoms;

TEST_F(KorvathPartBounds, PartsFourToSevenDrawTheirChosenGeomWhileEnabled)
{
    CLineRecorder recorder;
    const dGeomID mesh = Box(0.0, 0.0, 0.0, 2.0);        // bounds -1..1
    const dGeomID primitive = Box(10.0, 0.0, 0.0, 4.0);  // bounds 8..12 in x
    struct Case {
        int partType;
        bool meshEnabled;
        bool primitiveEnabled;
        bool withMesh;
        float expectedLowX;  // NAN: nothing drawn
    };
    // The low x tells which geom was drawn: -1 is the mesh, 8 the primitive. Parts 4 and 7 use the
    // primitive alone and draw nothing when it is disabled, even with an enabled mesh. Parts 5 and
    // 6 prefer the mesh and fall back to the primitive when the mesh is disabled or null. Parts 3
    // and 8 lie just outside the range and draw nothing.
    const Case cases[] = {
        {3, true, true, true, NAN},   {8, true, true, true, NAN},   {4, true, true, true, 8.0f},
        {7, true, true, true, 8.0f},  {5, true, true, true, -1.0f}, {6, true, true, true, -1.0f},
        {5, false, true, true, 8.0f}, {6, true, true, false, 8.0f}, {4, true, false, true, NAN},
        {5, false, false, true, NAN},
    };
    for (const Case& c : cases) {
        // Both geoms are set in every case, since the enabled state would otherwise carry over
        // from the case before.
        c.meshEnabled ? dGeomEnable(mesh) : dGeomDisable(mesh);
        c.primitiveEnabled ? dGeomEnable(primitive) : dGeomDisable(primitive);
        CLineRecorder::Lines().clear();
        DrawKorvathPartBounds(c.partType, c.withMesh ? mesh : nullptr, primitive, kRed);
        // NaN compares unequal even to itself, so the marker has to be tested with isnan.
        if (std::isnan(c.expectedLowX)) {
            EXPECT_TRUE(CLineRecorder::Lines().empty()) << "part type " << c.partType;
            continue;
        }
        ASSERT_EQ(CLineRecorder::Lines().size(), 12u) << "part type " << c.partType;
        float lowX = CLineRecorder::Lines().front().from.x;
        for (const SRecordedLine& line : CLineRecorder::Lines()) {
            lowX = std::min({lowX, line.from.x, line.to.x});
        }
        EXPECT_FLOAT_EQ(lowX, c.expectedLowX) << "part type " << c.partType;
    }
}

TEST_F(KorvathPartBounds, AnEntityMeshDrawsItsBoundsAndNoMeshDrawsNothing)
{
    CLineRecorder recorder;
    DrawEntityMeshBounds(nullptr, kRed);
    EXPECT_TRUE(CLineRecorder::Lines().empty());
    DrawEntityMeshBounds(Box(1.0, 2.0, 3.0, 2.0), kRed);
    ExpectBounds(CLineRecorder::Lines(), Vec3(0.0f, 1.0f, 2.0f), Vec3(2.0f, 3.0f, 4.0f));
}

// A straight path along x with its middle point halfway, so that a path parameter maps evenly to
// distance: 0.3 on a length of 100 is x = 30. The tangents are built after the last point is
// added.
CSplinePath StraightPath(float length)
{
    CSplinePath path;
    path.AddPoint(Vec3(0.0f, 0.0f, 0.0f));
    path.AddPoint(Vec3(length / 2.0f, 0.0f, 0.0f));
    path.AddPoint(Vec3(length, 0.0f, 0.0f));
    path.BuildTangents();
    return path;
}

TEST(PathDrawing, CrossesEveryThirtyUnitsFromTheStart)
{
    CLineRecorder recorder;
    CWaypointGraph::DrawPathCrosses(CSplinePath());
    EXPECT_TRUE(CLineRecorder::Lines().empty());

    const CSplinePath path = StraightPath(100.0f);
    CWaypointGraph::DrawPathCrosses(path);
    // t = 0, 0.3, 0.6, 0.9 (within the table roots' rounding of the length).
    ASSERT_EQ(CLineRecorder::Lines().size(), 4u * 3u);
    EXPECT_NEAR(CLineRecorder::Lines()[0].from.x, 0.0f, 1e-3f);
    EXPECT_NEAR(CLineRecorder::Lines()[3].from.x, 30.0f, 0.2f);
    // Each cross adds three lines, so index 9 is the post of the fourth. Another 30 units would be
    // t = 1.2, past the end, and the end itself gets no cross.
    EXPECT_NEAR(CLineRecorder::Lines()[9].from.x, 90.0f, 0.2f);

    CLineRecorder::Lines().clear();
    CSplinePath still;
    still.AddPoint(Vec3(4.0f, 0.0f, 4.0f));
    still.AddPoint(Vec3(4.0f, 0.0f, 4.0f));
    still.BuildTangents();
    CWaypointGraph::DrawPathCrosses(still);
    EXPECT_EQ(CLineRecorder::Lines().size(), 3u) << "a path of length 0 has its one cross at the start";
}

TEST(PathDrawing, OnTerrainDrawsColouredPiecesTwoAboveTheGroundToTheEnd)
{
    CFlatTerrain terrain;
    CLineRecorder recorder;
    CSplinePath one;
    one.AddPoint(Vec3());
    CWaypointGraph::DrawPathOnTerrain(one, 0.0f, kRed);
    // A single point has no second end to draw a piece to.
    EXPECT_TRUE(CLineRecorder::Lines().empty());

    CWaypointGraph::DrawPathOnTerrain(StraightPath(100.0f), 0.5f, kRed);
    // From t = 0.5: pieces to 0.8, then the last piece to t = 1.
    const std::vector<SRecordedLine>& lines = CLineRecorder::Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NEAR(lines[0].from.x, 50.0f, 0.2f);
    EXPECT_NEAR(lines[0].to.x, 80.0f, 0.2f);
    // Exact equality holds the pieces together: the second begins at the very point where the
    // first ended. A full step from 0.8 would reach 1.1, so it is cut at 1.
    EXPECT_EQ(lines[1].from.x, lines[0].to.x);
    EXPECT_NEAR(lines[1].to.x, 100.0f, 1e-3f);
    for (const SRecordedLine& line : lines) {
        EXPECT_EQ(line.argb, kRedArgb);
        // Ground height 20 plus 2; the path's own y of 0 is not used. The x range 50..100 lies
        // beyond the small grid, so the height must hold there too.
        EXPECT_EQ(line.from.y, 22.0f);
        EXPECT_EQ(line.to.y, 22.0f);
    }
}

}  // namespace
}  // namespace gd
