/*
 * Builds small paths through the Path2D calls and reads the resulting points, normals, lengths and
 * flags straight from the structures. A path is a chain of subpaths linked by next, and the head's
 * last gives the one that new points go to, so checks on path itself see just the first subpath.
 * Flattening also depends on the flatness held by the toolkit, which FlattenedLines sets before it
 * flattens. Each test creates its own paths and destroys them by their head.
 */
#include <cmath>

#include "engine/toolkit2d/path2d.h"
#include "engine/toolkit2d/tests/toolkit2d_fixture.h"
#include "engine/toolkit2d/toolkit2d.h"

namespace ox::test {

namespace {

// Walks the next links from the given head, so a null path counts 0 and a fresh path, even one
// without points, counts 1.
std::int32_t Subpaths(const Path2D* path)
{
    std::int32_t count = 0;
    for (; path != nullptr; path = path->next) {
        ++count;
    }
    return count;
}

// Flattens one arch-shaped curve, with its control points at (0, size) and (size, size), and
// returns the number of straight lines it became. The flatness stays set in the toolkit
// afterwards, so a later caller must set its own.
std::int32_t FlattenedLines(float flatness, float size)
{
    Toolkit2DSetFlatness(flatness);
    Path2D* curve = Path2DCreate();
    Path2DMoveTo(curve, 0.0f, 0.0f);
    Path2DCurveTo(curve, 0.0f, size, size, size, size, 0.0f);
    Path2D* flat = Path2DCreate();
    Path2DFlatten(flat, curve);
    // Lines join neighbouring points: n lines need n + 1 points. This holds because the curve is a
    // single subpath.
    const std::int32_t lines = flat->count - 1;
    Path2DDestroy(curve);
    Path2DDestroy(flat);
    return lines;
}

}  // namespace

TEST_F(Toolkit2DTest, MovesStartSubpathsOnlyWhenTheLastHasPoints)
{
    Path2D* path = Path2DCreate();
    Path2DMoveTo(path, 1.0f, 1.0f);
    EXPECT_EQ(Subpaths(path), 1);
    EXPECT_EQ(path->count, 1);
    // The first move filled the empty subpath that the path was created with. This one finds a
    // point already there and has to open a second subpath.
    Path2DMoveTo(path, 2.0f, 2.0f);
    EXPECT_EQ(Subpaths(path), 2);
    Path2DLineTo(path, 3.0f, 2.0f);
    EXPECT_EQ(path->last->count, 2);
    // The lone point (1, 1) goes and the subpath (2, 2) to (3, 2) becomes the first. The head
    // pointer held by the caller stays valid and now shows that subpath's points.
    Path2DRemoveSinglePoints(path);
    EXPECT_EQ(Subpaths(path), 1);
    EXPECT_EQ(path->count, 2);
    EXPECT_EQ(path->points[0].x, 2.0f);
    Path2DDestroy(path);
}

TEST_F(Toolkit2DTest, SquareCornersTakeMitersAndLengthsRun)
{
    Path2D* path = Path2DCreate();
    Path2DMoveTo(path, 0.0f, 0.0f);
    Path2DLineTo(path, 1.0f, 0.0f);
    Path2DLineTo(path, 1.0f, 1.0f);
    Path2DLineTo(path, 0.0f, 1.0f);
    Path2DLineTo(path, 0.0f, 0.0f);
    Path2DClose(path);
    // The last point already equals the first: closing adds none.
    ASSERT_EQ(path->count, 5);
    EXPECT_EQ(path->closed, 1);
    // Normals point to the right of travel, which is outward on this counterclockwise square. At
    // (1, 0) the bottom side gives (0, -1) and the right side (1, 0), so the miter is (1, -1):
    // longer than 1, to stay one unit away from both sides. The first and last points share one
    // miter because the path is closed.
    const float miters[5][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}, {-1, -1}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(path->points[i].nx, miters[i][0], 1e-6f) << i;
        EXPECT_NEAR(path->points[i].ny, miters[i][1], 1e-6f) << i;
        // The length runs from 0 at the first point, and each side is 1 long, so point i lies at
        // length i.
        EXPECT_NEAR(path->points[i].length, static_cast<float>(i), 1e-6f) << i;
    }
    Path2DDestroy(path);
}

// A repeated point would divide by a zero length and a reversal by a zero miter denominator.
TEST_F(Toolkit2DTest, ZeroLengthSegmentsAndReversalsKeepFiniteNormals)
{
    Path2D* path = Path2DCreate();
    Path2DMoveTo(path, 0.0f, 0.0f);
    Path2DLineTo(path, 0.0f, 0.0f);
    Path2DLineTo(path, 1.0f, 0.0f);
    Path2DLineTo(path, 1.0f, 0.0f);
    Path2DLineTo(path, 0.0f, 0.0f);
    // Both control points equal the current point, so the curve starts with segments of no length
    // that still have to be stored.
    Path2DCurveTo(path, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f);
    // The two lines to the current point add nothing. That leaves (0, 0), (1, 0), (0, 0) and the
    // curve's three points, 6 in all.
    ASSERT_EQ(path->count, 6);
    for (int i = 0; i < path->count; ++i) {
        EXPECT_TRUE(std::isfinite(path->points[i].nx) && std::isfinite(path->points[i].ny)) << i;
        EXPECT_LE(std::hypot(path->points[i].nx, path->points[i].ny), 4.0f) << i;
    }
    // The reversal at (1, 0) keeps the plain normal of the segment that arrives.
    EXPECT_EQ(path->points[1].nx, 0.0f);
    EXPECT_EQ(path->points[1].ny, -1.0f);
    EXPECT_EQ(path->flat, 0);
    Path2DDestroy(path);
}

TEST_F(Toolkit2DTest, FlatteningFollowsTheFlatnessWithinTheDepthBudget)
{
    Path2D* straight = Path2DCreate();
    Path2DMoveTo(straight, 0.0f, 0.0f);
    // The control points lie on the chord, so the curve is already straight and flattens to one
    // line, which is two points.
    Path2DCurveTo(straight, 0.25f, 0.25f, 0.5f, 0.5f, 1.0f, 1.0f);
    Path2DFlattenAll(straight);
    EXPECT_EQ(straight->count, 2);
    EXPECT_EQ(straight->flat, 1);
    Path2DDestroy(straight);

    const std::int32_t coarse = FlattenedLines(0.5f, 0.5f);
    const std::int32_t fine = FlattenedLines(0.1f, 0.5f);
    EXPECT_GT(coarse, 1);
    EXPECT_GT(fine, coarse);
    // With so fine a flatness on so large a curve, the depth budget ends the splitting and not the
    // flatness: 128 is 2 to the power 7, the lines that seven rounds of halving give.
    EXPECT_EQ(FlattenedLines(0.001f, 1000.0f), 128);
}

TEST_F(Toolkit2DTest, ShapesHaveTheirBoxes)
{
    Path2D* path = Path2DCreate();
    Path2DBox box;
    // Point counts include the start, which closing repeats at the end. A rect has 1 + 4 points; a
    // round rect has 1 + 4 sides + 4 corners of 3 curve points = 17. Radius 2 reaches half the
    // height and exceeds half the width, so no straight sides remain and the count is 1 + 12 = 13,
    // as for the oval.
    struct Case {
        const char* what;
        Path2D* (*build)(Path2D*);
        std::int32_t points;
    } cases[] = {
        {"rect", [](Path2D* p) { return Path2DRect(p, 1.0f, 2.0f, 3.0f, 4.0f); }, 5},
        {"round rect of radius 0", [](Path2D* p) { return Path2DRoundRect(p, 1.0f, 2.0f, 3.0f, 4.0f, 0.0f); }, 5},
        {"round rect", [](Path2D* p) { return Path2DRoundRect(p, 1.0f, 2.0f, 3.0f, 4.0f, 0.5f); }, 17},
        {"round rect of full radius", [](Path2D* p) { return Path2DRoundRect(p, 1.0f, 2.0f, 3.0f, 4.0f, 2.0f); }, 13},
        {"oval", [](Path2D* p) { return Path2DOval(p, 1.0f, 2.0f, 3.0f, 4.0f); }, 13},
    };
    for (const Case& shape : cases) {
        // One path serves all the cases, so it must be emptied first or the counts and bounds
        // would include the shape before.
        Path2DEmpty(path);
        ASSERT_NE(shape.build(path), nullptr) << shape.what;
        EXPECT_EQ(path->count, shape.points) << shape.what;
        EXPECT_EQ(path->closed, 1) << shape.what;
        Path2DGetBounds(path, &box);
        EXPECT_NEAR(box.x, 1.0f, 1e-4f) << shape.what;
        EXPECT_NEAR(box.y, 2.0f, 1e-4f) << shape.what;
        // Rounded corners may cut inside the corner region but never past the sides.
        EXPECT_NEAR(box.width, 3.0f, 1e-4f) << shape.what;
        EXPECT_NEAR(box.height, 4.0f, 1e-4f) << shape.what;
    }
    Path2DDestroy(path);
}

TEST_F(Toolkit2DTest, EvenOddTestCountsRightEdgesOnly)
{
    Path2D* square = Path2DCreate();
    Path2DRect(square, 0.0f, 0.0f, 1.0f, 1.0f);
    // Points on the right and top sides count as inside, those on the left and bottom sides as
    // outside. At (1, 0.5) the right side alone is counted, which is odd; at (0, 0.5) both upright
    // sides are, which is even.
    const struct {
        float x;
        float y;
        int inside;
    } points[] = {{0.5f, 0.5f, 1}, {1.0f, 0.5f, 1}, {0.0f, 0.5f, 0},  {1.5f, 0.5f, 0},
                  {0.5f, 0.0f, 0}, {0.5f, 1.0f, 1}, {-0.5f, 0.5f, 0}, {0.5f, 1.5f, 0}};
    for (const auto& p : points) {
        EXPECT_EQ(Path2DContainsPoint(square, p.x, p.y), p.inside) << p.x << ", " << p.y;
    }
    // Only the first subpath counts.
    Path2DRect(square, 5.0f, 5.0f, 1.0f, 1.0f);
    EXPECT_EQ(Path2DContainsPoint(square, 5.5f, 5.5f), 0);
    Path2DDestroy(square);
}

TEST_F(Toolkit2DTest, MorphBlendsAndStopsAtTheShortestPath)
{
    Path2D* a = Path2DCreate();
    Path2D* b = Path2DCreate();
    Path2DRect(a, 0.0f, 0.0f, 1.0f, 1.0f);
    Path2DRect(b, 2.0f, 2.0f, 3.0f, 3.0f);
    Path2DMoveTo(b, 9.0f, 9.0f);
    Path2DLineTo(b, 10.0f, 9.0f);
    // dst holds more subpaths and points than a.
    Path2D* dst = Path2DCreate();
    // Seventeen points against the five of a, so index 6 is out of the blend's reach. It is the
    // first control point of the corner at (4, 4): the right side ends at y = 3 and the
    // quarter-circle control lies 0.5522848 further on.
    Path2DRoundRect(dst, 0.0f, 0.0f, 4.0f, 4.0f, 1.0f);
    Path2DRect(dst, 0.0f, 0.0f, 1.0f, 1.0f);
    // Saved before the first blend, because a blend at t = 0 or t = 1 overwrites the types.
    const std::int32_t types[2] = {dst->points[1].type, dst->points[2].type};
    const struct {
        float t;
        float x2;
    } cases[] = {{0.0f, 1.0f}, {0.5f, 3.0f}, {1.0f, 5.0f}};
    for (const auto& step : cases) {
        ASSERT_EQ(Path2DMorph(dst, a, b, step.t), dst);
        // Corner 2 is (1, 1) in a and (5, 5) in b, so halfway x is 3. Its length runs from 2 in a
        // to 6 in b and is blended in the same way.
        EXPECT_FLOAT_EQ(dst->points[2].x, step.x2) << step.t;
        EXPECT_FLOAT_EQ(dst->points[2].length, 2.0f + 4.0f * step.t) << step.t;
        // Past the shortest path's points dst keeps its own.
        EXPECT_FLOAT_EQ(dst->points[6].y, 4.0f - 0.44771522f) << step.t;
    }
    // Between the ends dst keeps its point types; at an end it takes that path's.
    Path2DMorph(dst, a, b, 0.5f);
    EXPECT_EQ(dst->points[1].type, types[0]);
    Path2DMorph(dst, a, b, 1.0f);
    EXPECT_EQ(dst->points[2].type, kPath2DLine);
    // The rounded corner's point was not a line before, so finding kPath2DLine there after t = 1
    // proves that the type was taken from b.
    EXPECT_NE(types[1], kPath2DLine);
    Path2DDestroy(a);
    Path2DDestroy(b);
    Path2DDestroy(dst);
}

}  // namespace ox::test
