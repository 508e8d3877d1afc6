/*
 * Checks a path that runs smoothly through its points and is read by a parameter from 0 to 1
 * measured along its length. Adding points builds up the total and the longest segment,
 * BuildTangents then prepares the directions, and GetPointAt finds the segment and blends its ends
 * with a Hermite curve. The helper below keeps that order. Much of the rest covers the edges:
 * repeated points, empty or single-point paths, and resized ones.
 */
#include "world/spline_path.h"

#include <gtest/gtest.h>

#include <cmath>

namespace gd {
namespace {

// Lengths come from the engine's table roots (about eleven bits), so points agree within this.
constexpr float kTolerance = 2e-3f;

void ExpectNear(const Vec3& actual, const Vec3& expected, float tolerance, const char* what)
{
    // A tolerance of 0 demands equal values, which some calls use where no length enters the
    // result.
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

bool IsNumber(const Vec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

CSplinePath PathThrough(std::initializer_list<Vec3> points)
{
    // The number given to the constructor only makes room: a path made for two points and given
    // two has a count of 2, not 4.
    CSplinePath path(static_cast<int>(points.size()));
    for (const Vec3& point : points) {
        path.AddPoint(point);
    }
    path.BuildTangents();
    return path;
}

TEST(SplinePath, EndsAtItsFirstAndLastPointsAndStaysThereBeyondOne)
{
    const CSplinePath path = PathThrough({{0, 0, 0}, {10, 0, 5}, {20, 3, 0}, {25, 0, 20}});
    ExpectNear(path.GetPointAt(0.0f), Vec3(0, 0, 0), kTolerance, "t = 0");
    ExpectNear(path.GetPointAt(1.0f), Vec3(25, 0, 20), kTolerance, "t = 1");
    ExpectNear(path.GetPointAt(3.5f), Vec3(25, 0, 20), kTolerance, "t beyond 1");
}

TEST(SplinePath, ATwoPointPathOvershootsItsMidpointAlongTheChord)
{
    const float length = 40.0f;
    const CSplinePath path = PathThrough({{10, 0, 10}, {10, 0, 10 + length}});
    ASSERT_EQ(path.GetPointCount(), 2u);
    ExpectNear(path.GetPoints()[0].tangent, Vec3(0, 0, 1.5f), kTolerance, "first tangent");
    ExpectNear(path.GetPoints()[1].tangent, Vec3(0, 0, 0.75f), kTolerance, "last tangent");
    const Vec3 middle = path.GetPointAt(0.5f);
    ExpectNear(middle, Vec3(10, 0, 10 + length / 2 + 0.09375f * length), 0.1f, "t = 0.5");
}

// The spacing is uneven on purpose, since the speed along the line may vary but the direction may
// not. Interior tangents have length 1, hence 0.7071 on each axis.
TEST(SplinePath, PointsOnAStraightLineGiveAStraightPath)
{
    const CSplinePath path = PathThrough({{0, 0, 0}, {10, 0, 10}, {30, 0, 30}, {35, 0, 35}});
    ExpectNear(path.GetPoints()[1].tangent, Vec3(0.7071f, 0, 0.7071f), kTolerance, "interior tangent");
    ExpectNear(path.GetPoints()[2].tangent, Vec3(0.7071f, 0, 0.7071f), kTolerance, "interior tangent");
    for (float t = 0.0f; t <= 1.0f; t += 0.05f) {
        const Vec3 p = path.GetPointAt(t);
        EXPECT_NEAR(p.x, p.z, kTolerance) << "t = " << t;
        EXPECT_EQ(p.y, 0.0f);
    }
}

// The segments measure 3, 8, 8 and 1, together 20. A later one must be strictly longer to replace
// the longest, so index 1 stays. It covers lengths 3 to 11, or t from 0.15 to 0.55, and 0.6 falls
// at 12 in its equally long neighbour.
TEST(SplinePath, KeepsTotalAndTheFirstOfEquallyLongSegmentsAsTheLongest)
{
    const CSplinePath path = PathThrough({{0, 0, 0}, {3, 0, 0}, {3, 0, 8}, {3, 0, 16}, {4, 0, 16}});
    EXPECT_NEAR(path.GetTotalLength(), 20.0f, 0.02f);
    EXPECT_EQ(path.GetLongestIndex(), 1);
    EXPECT_NEAR(path.GetLongestLength(), 8.0f, 0.01f);
    EXPECT_FALSE(path.IsOnLongestSegment(0.1f));
    EXPECT_TRUE(path.IsOnLongestSegment(0.3f));
    EXPECT_FALSE(path.IsOnLongestSegment(0.6f));
}

TEST(SplinePath, ABoundaryBelongsToTheEarlierSegment)
{
    // Segments of 10 and 10: at t = 0.5 the point is the end of the first segment.
    const CSplinePath path = PathThrough({{0, 0, 0}, {10, 0, 0}, {10, 0, 10}});
    EXPECT_EQ(path.GetLongestIndex(), 0);
    EXPECT_TRUE(path.IsOnLongestSegment(0.5f));
    // 0.5001 x 20 = 10.002, just past the end of the first segment.
    EXPECT_FALSE(path.IsOnLongestSegment(0.5001f));
}

TEST(SplinePath, RepeatedPointsGiveNumbersNotNaN)
{
    // A segment of length 0 has no direction: its chord term is zero and a point on it is its start.
    const CSplinePath cases[] = {
        PathThrough({{5, 0, 5}, {5, 0, 5}}),
        PathThrough({{5, 0, 5}, {5, 0, 5}, {15, 0, 5}}),
        PathThrough({{0, 0, 0}, {10, 0, 0}, {10, 0, 0}}),
        PathThrough({{0, 0, 0}, {10, 0, 0}, {10, 0, 0}, {10, 0, 10}}),
    };
    for (const CSplinePath& path : cases) {
        for (const SPathPoint& point : path.GetPoints()) {
            EXPECT_TRUE(IsNumber(point.tangent));
        }
        // The first path has a total length of 0, so any t maps to length 0 and a division by that
        // length would give NaN. Values outside 0 to 1 are included because they too must give
        // numbers.
        for (float t : {-0.5f, 0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 2.0f}) {
            EXPECT_TRUE(IsNumber(path.GetPointAt(t))) << "t = " << t;
        }
    }
    ExpectNear(cases[0].GetPointAt(0.5f), Vec3(5, 0, 5), kTolerance, "a path standing still");
    ExpectNear(cases[1].GetPointAt(0.0f), Vec3(5, 0, 5), kTolerance, "a leading segment of length 0");
}

TEST(SplinePath, TheSegmentSearchStopsAtTheLastSegment)
{
    // Shrinking the path leaves its total longer than its segments: t = 1 must stay on the last one.
    // A copy holds exactly its points, so a search running past the last one would read outside them.
    CSplinePath path = PathThrough({{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {30, 0, 0}});
    // The total stays 30 while the two segments left add up to 20, so t = 1 looks for a length
    // that no segment reaches.
    path.Resize(3);
    const CSplinePath shrunk = path;
    for (const float t : {1.0f, 5.0f}) {
        const Vec3 end = shrunk.GetPointAt(t);
        EXPECT_TRUE(IsNumber(end));
        EXPECT_GT(end.x, 10.0f);
    }
    path.Resize(5);
    EXPECT_EQ(path.GetPoints()[4].position.x, 0.0f) << "new points are zero";
}

TEST(SplinePath, AnEmptyPathRestartsItsTotalsAndFewerThanTwoPointsStayPut)
{
    CSplinePath path = PathThrough({{0, 0, 0}, {50, 0, 0}});
    path.Clear();
    EXPECT_TRUE(path.IsEmpty());
    ExpectNear(path.GetPointAt(0.5f), Vec3(), 0.0f, "empty");
    // The first point after Clear has no point before it and adds no length. Totals left from the
    // old path would show here as 50, and as 60 after the next point.
    path.AddPoint(Vec3(1, 2, 3));
    EXPECT_EQ(path.GetTotalLength(), 0.0f);
    EXPECT_EQ(path.GetLongestLength(), 0.0f);
    path.BuildTangents();
    ExpectNear(path.GetPointAt(0.5f), Vec3(1, 2, 3), 0.0f, "one point");
    path.AddPoint(Vec3(1, 2, 13));
    EXPECT_NEAR(path.GetTotalLength(), 10.0f, 0.01f);
}

TEST(SplinePath, HermiteBlendsItsFourInputs)
{
    const Vec3 p0(1, 2, 3), p1(5, -1, 0), t0(2, 0, 1), t1(-1, 4, 2);
    for (float u : {0.0f, 0.3f, 0.5f, 1.0f}) {
        const float u2 = u * u, u3 = u2 * u;
        // At u = 0.5 the weights are 0.5, 0.5, 0.125 and -0.125, so x is 0.5 + 2.5 + 0.25 + 0.125
        // = 3.375. The function takes each point followed by its tangent, not both points first.
        const Vec3 expected =
            p0 * (2 * u3 - 3 * u2 + 1) + p1 * (-2 * u3 + 3 * u2) + t0 * (u3 - 2 * u2 + u) + t1 * (u3 - u2);
        ExpectNear(CSplinePath::EvaluateHermite(p0, t0, p1, t1, u), expected, 1e-5f, "Hermite");
    }
}

}  // namespace
}  // namespace gd
