/*
 * Checks the maths helpers the AI relies on: vectors, integer powers, distance and overlap tests
 * on segments and points, quaternions and 4 by 4 matrices. Most inputs are small whole numbers or
 * halves, which floats hold exactly, so results are compared for equality; tolerances appear where
 * table roots or angles come in. Several tests pin down conventions that callers depend on, such
 * as the order of a product, y being ignored, or a result written over an operand.
 */
#include "ai/ai_support.h"
#include "world/vector4_matrix4.h"

#include <gtest/gtest.h>

#include <cmath>

namespace gd {
namespace {

// The square of 1e-30 is too small for a float and becomes 0, so IsZero has to look at the
// components and not at the squared length.
TEST(Vec3Operations, ZeroHasLengthZeroAndNegativeZeroCountsAsZero)
{
    EXPECT_EQ(Vec3().Length(), 0.0f);
    EXPECT_TRUE(Vec3(0.0f, -0.0f, 0.0f).IsZero());
    EXPECT_FALSE(Vec3(0.0f, 1e-30f, 0.0f).IsZero());
}

TEST(Vec3Operations, LengthsAndUnitVectorsComeFromTheEnginesTableRoots)
{
    // The table roots keep about eleven bits.
    EXPECT_NEAR(Vec3(3.0f, 4.0f, 12.0f).Length(), 13.0f, 13.0f / 1024.0f);
    // The length is 10, which gives -0.8 and 0.6. Normalize changes the vector itself, while
    // Normalised returns the unit vector.
    Vec3 v(0.0f, -8.0f, 6.0f);
    v.Normalize();
    EXPECT_NEAR(v.y, -0.8f, 1e-3f);
    EXPECT_NEAR(v.z, 0.6f, 1e-3f);
    EXPECT_NEAR(Vec3(2.0f, 0.0f, 0.0f).Normalised().x, 1.0f, 1e-3f);
}

TEST(Vec3Operations, ArithmeticCrossProductAndDistances)
{
    const Vec3 a(1.0f, 2.0f, 3.0f);
    const Vec3 b(-4.0f, 0.5f, 2.0f);
    const Vec3 difference = a - b;
    EXPECT_EQ(difference.x, 5.0f);
    EXPECT_EQ(difference.y, 1.5f);
    EXPECT_EQ(difference.z, 1.0f);
    EXPECT_EQ((a / 2.0f).z, 1.5f);
    EXPECT_EQ(ScaleVec3(2.0f, a).y, 4.0f);
    EXPECT_EQ(a.Dot(b), -4.0f + 1.0f + 6.0f);
    Vec3 cross = a;
    a.Cross(b, cross);  // the destination may be the vector itself
    // The three components are 2.5, -14 and 8.5; swapping the operands would flip each sign.
    EXPECT_EQ(cross.x, 2.0f * 2.0f - 3.0f * 0.5f);
    EXPECT_EQ(cross.y, 3.0f * -4.0f - 1.0f * 2.0f);
    EXPECT_EQ(cross.z, 1.0f * 0.5f - 2.0f * -4.0f);
    EXPECT_EQ(a.DistanceSquared(b), 25.0f + 2.25f + 1.0f);
    EXPECT_EQ(a.SquaredDistanceTo(b), a.DistanceSquared(b));
    EXPECT_EQ(a.DistanceSquaredXZ(b), 26.0f) << "y plays no part";
    Vec3 sum = a;
    sum += b;
    sum -= b;
    EXPECT_EQ(sum.x, a.x);
}

// A negative exponent means an integer division of 1 by the power: 2^-1 is 1 / 2 = 0, while
// (-1)^-3 is 1 / -1 = -1. If the power itself is 0, the result is 0 and no division takes place;
// that also covers 2^-32, whose power has wrapped.
TEST(IntegerPower, RaisesBySquaringAndDividesForNegativeExponents)
{
    struct Case {
        int a, n, expected;
    };
    const Case cases[] = {
        {2, 10, 1024}, {3, 4, 81},   {-2, 3, -8}, {5, 0, 1},   {0, 0, 1},  {0, 3, 0},
        {2, -1, 0},    {-1, -3, -1}, {1, -7, 1},  {-1, -2, 1}, {0, -1, 0},  // nothing to divide by
        {0, -5, 0},    {2, -32, 0},                                         // 2^32 wraps to 0 as a 32-bit power
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IntegerPower(c.a, c.n), c.expected) << c.a << "^" << c.n;
    }
    EXPECT_EQ(IntegerPowerAsFloat(-3, 3), -27.0f);
}

// Compares bounding rectangles, so true means that the segments may meet, not that they do. In the
// first case the rectangles share x = 10 and z = 0, although the end points differ in y.
TEST(SegmentBoundsOverlapXZ, ComparesTheXZRectanglesOfTheSegmentsTouchingIncluded)
{
    struct Case {
        Vec3 a, b, c, d;
        bool expected;
    };
    const Case cases[] = {
        {{0, 0, 0}, {10, 0, 0}, {10, 5, 0}, {20, 0, 0}, true},   // one shared end point
        {{0, 0, 0}, {10, 0, 0}, {5, 0, 1}, {15, 0, 1}, false},   // parallel, 1 apart in z
        {{0, 0, 0}, {10, 0, 10}, {10, 0, 0}, {0, 0, 10}, true},  // crossing
        {{0, 0, 0}, {1, 0, 1}, {2, 0, 2}, {3, 0, 3}, false},     // apart along the diagonal
        {{0, -50, 0}, {1, 50, 1}, {1, 0, 0}, {2, 0, 1}, true},   // y ignored, touching in x
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SegmentBoundsOverlapXZ(c.a, c.b, c.c, c.d), c.expected);
        EXPECT_EQ(SegmentBoundsOverlapXZ(c.c, c.d, c.a, c.b), c.expected) << "the test is symmetric";
    }
}

// The margin is squared on its own before it is added. With a target 10 away, a margin of 7
// therefore reaches to the root of 149, about 12.2, and not to 17.
TEST(IsNearerThanTarget, ComparesSquaredLengthsWithTheMarginAdded)
{
    const Vec3 p(0.0f, 0.0f, 0.0f);
    const Vec3 target(10.0f, 0.0f, 0.0f);
    EXPECT_TRUE(IsNearerThanTarget(p, target, Vec3(0.0f, 5.0f, 0.0f), 0.0f));
    EXPECT_FALSE(IsNearerThanTarget(p, target, Vec3(0.0f, 0.0f, 12.0f), 0.0f));
    EXPECT_TRUE(IsNearerThanTarget(p, target, Vec3(0.0f, 0.0f, 12.0f), 7.0f)) << "144 <= 100 + 49";
}

TEST(Quaternions, ToMatrixScalesByTheSquaredNorm)
{
    // A quaternion with w = 2 has the squared norm 4 and must still give the same matrix as the
    // unit one, so callers need not normalise first.
    for (const float w : {1.0f, 2.0f}) {
        ox::Matrix m{};
        QuaternionToMatrix(ox::Quaternion{0.0f, 0.0f, 0.0f, w}, m);
        EXPECT_EQ(m.right.x, 1.0f);
        EXPECT_EQ(m.up.y, 1.0f);
        EXPECT_EQ(m.at.z, 1.0f);
        EXPECT_EQ(m.right.y, 0.0f);
        EXPECT_EQ(m.at.x, 0.0f);
        EXPECT_EQ(m.pos.z, 0.0f);
        EXPECT_EQ(m.flags, 3u);
    }
    ox::Quaternion identity{};
    QuaternionIdentity(identity);
    EXPECT_EQ(identity.w, 1.0f);
    EXPECT_EQ(identity.x, 0.0f);
}

TEST(Quaternions, EulerAnglesComposeXThenYThenZ)
{
    // About z alone: a quarter turn about z. Then (qX qY) qZ applied to x gives the z rotation first.
    ox::Quaternion q{};
    QuaternionFromEulerAngles(q, 0.0f, 0.0f, 90.0f);
    ox::Matrix m{};
    QuaternionToMatrix(q, m);
    // Angles are in degrees. The sign is left out, so this fixes the size of the turn but not its
    // direction.
    EXPECT_NEAR(std::fabs(m.right.y), 1.0f, 1e-3f);
    EXPECT_NEAR(m.right.x, 0.0f, 1e-3f);

    ox::Quaternion composed{};
    QuaternionFromEulerAngles(composed, 90.0f, 90.0f, 0.0f);
    ox::Quaternion qX{}, qY{};
    QuaternionFromAxisAngle(qX, Vec3(1.0f, 0.0f, 0.0f), 90.0f);
    QuaternionFromAxisAngle(qY, Vec3(0.0f, 1.0f, 0.0f), 90.0f);
    // The Hamilton product qX qY written out.
    EXPECT_NEAR(composed.w, qX.w * qY.w - qX.x * qY.x, 1e-4f);
    EXPECT_NEAR(composed.x, qX.w * qY.x + qX.x * qY.w, 1e-4f);
    EXPECT_NEAR(composed.z, qX.x * qY.y, 1e-4f);
}

TEST(Matrix4, MultiplyComputesBTimesAAndMayWriteIntoEitherOperand)
{
    TMatrix4 a;
    TMatrix4 b;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            // The entries are 1 to 16 and b is not symmetric, so the two orders give different
            // results: entry [1][2] is 40 for b times a and 7 for a times b.
            a.m[i][j] = static_cast<float>(i * 4 + j + 1);
            b.m[i][j] = static_cast<float>((i + 2) * (j + 1) % 7) - 3.0f;
        }
    }
    TMatrix4 expected;
    TMatrix4::Multiply(expected, a, b);
    EXPECT_EQ(expected.m[1][2],
              b.m[1][0] * a.m[0][2] + b.m[1][1] * a.m[1][2] + b.m[1][2] * a.m[2][2] + b.m[1][3] * a.m[3][2]);

    // Writing straight into an operand would overwrite entries that later sums still need, so
    // Multiply has to finish reading them first.
    TMatrix4 intoA = a;
    TMatrix4::Multiply(intoA, intoA, b);
    TMatrix4 intoB = b;
    TMatrix4::Multiply(intoB, a, intoB);
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            EXPECT_EQ(intoA.m[i][j], expected.m[i][j]);
            EXPECT_EQ(intoB.m[i][j], expected.m[i][j]);
        }
    }
}

TEST(Matrix4, TransformIsARowVectorTimesTheMatrixAndMayWriteIntoItsInput)
{
    TMatrix4 m;
    // Rows 1 and 2 keep the identity of a new matrix, and row 3 acts as the translation. The
    // result is (11, 23, 34, 5).
    m.SetRow(0, TVector4(1.0f, 2.0f, 3.0f, 4.0f));
    m.SetRow(3, Vec3(10.0f, 20.0f, 30.0f));  // the row keeps its fourth entry, 1
    TVector4 v(1.0f, 1.0f, 1.0f, 1.0f);
    TVector4::Transform(v, v, m);
    EXPECT_EQ(v.x, 1.0f + 0.0f + 0.0f + 10.0f);
    EXPECT_EQ(v.y, 2.0f + 1.0f + 0.0f + 20.0f);
    EXPECT_EQ(v.z, 3.0f + 0.0f + 1.0f + 30.0f);
    EXPECT_EQ(v.w, 4.0f + 0.0f + 0.0f + 1.0f);
}

}  // namespace
}  // namespace gd
