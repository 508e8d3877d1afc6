/*
 * Checks the table-based square roots, the lengths and normalisation, and the matrix transforms
 * with their replaceable kernels. The tests share the CoreModulesTest fixture, whose TakeError
 * lets them tell a reported failure from a silent one. Exact comparisons are kept for inputs the
 * root table holds exactly; other roots get a tolerance.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "core_modules_fixture.h"
#include "engine/core/matrix.h"
#include "engine/core/sqrt_table.h"
#include "engine/core/vector.h"

namespace ox::test {

namespace {

using VectorTest = CoreModulesTest;

float NextBelow(float value)
{
    // Stepping toward zero gives the largest float below a positive value.
    return std::nextafter(value, 0.0f);
}

TEST_F(VectorTest, TableRootsAreExactOnSamplesAndCloseEverywhere)
{
    EXPECT_EQ(VectorSqrt(4.0f), 2.0f);
    EXPECT_EQ(VectorSqrt(0.0f), 0.0f);
    EXPECT_EQ(VectorInverseSqrt(1.0f), 1.0f);
    EXPECT_EQ(VectorInverseSqrt(4.0f), 0.5f);
    // Zero has no finite inverse root; the table answers 0 rather than infinity.
    EXPECT_EQ(VectorInverseSqrt(0.0f), 0.0f);
    // Values whose mantissa rounds past the last sample of their exponent use the next range.
    for (float value : {NextBelow(2.0f), NextBelow(4.0f), NextBelow(1.0f), 3.0e-5f, 1.0e9f, 0.37f, 7.0f}) {
        // The tolerance is relative: for 1.0e9 the root is about 31623, so an error of about 31.6
        // passes.
        EXPECT_NEAR(VectorSqrt(value), std::sqrt(value), std::sqrt(value) * 1.0e-3f) << value;
        EXPECT_NEAR(VectorInverseSqrt(value), 1.0f / std::sqrt(value), 1.0e-3f / std::sqrt(value)) << value;
    }
}

TEST_F(VectorTest, LengthsAndNormalisation)
{
    const Vector3 v{3.0f, 0.0f, 4.0f};
    EXPECT_NEAR(Vector3Length(&v), 5.0f, 5.0e-3f);
    const Vector2 w{0.0f, 2.0f};
    // The squared length is 4, a sample of the table, so the root must be exact.
    EXPECT_EQ(Vector2Length(&w), 2.0f);
    Vector3 unit;
    EXPECT_NEAR(Vector3Normalize(&unit, &v), 5.0f, 5.0e-3f);
    EXPECT_NEAR(unit.x, 0.6f, 1.0e-3f);
    EXPECT_NEAR(unit.z, 0.8f, 1.0e-3f);
    Vector2 unit2;
    EXPECT_EQ(Vector2Normalize(&unit2, &w), 2.0f);
    EXPECT_EQ(unit2.y, 1.0f);
    EXPECT_EQ(TakeError().code, kErrorNone);
}

TEST_F(VectorTest, ZeroVectorNormalisesToZeroWithAnErrorOnlyWhenAsked)
{
    const Vector3 zero{0.0f, 0.0f, 0.0f};
    // Starting from ones shows that the zeros below were really written.
    Vector3 out{1.0f, 1.0f, 1.0f};
    EXPECT_EQ(Vector3Normalize(&out, &zero), 0.0f);
    EXPECT_EQ(out.x, 0.0f);
    EXPECT_EQ(out.y, 0.0f);
    EXPECT_EQ(out.z, 0.0f);
    const EngineError error = TakeError();
    EXPECT_EQ(error.pluginId, kPluginIdCore);
    EXPECT_EQ(error.code, kErrorZeroLengthVector);
    const Vector2 zero2{0.0f, 0.0f};
    Vector2 out2;
    EXPECT_EQ(Vector2Normalize(&out2, &zero2), 0.0f);
    EXPECT_EQ(TakeError().code, kErrorZeroLengthVector);
    // The fast variant also returns 0 but reports no error.
    EXPECT_EQ(Vector3NormalizeFast(&out, &zero), 0.0f);
    EXPECT_EQ(TakeError().code, kErrorNone);
}

Matrix TestMatrix()
{
    Matrix m{};
    m.right = Vector3{0.0f, 1.0f, 0.0f};
    m.up = Vector3{-1.0f, 0.0f, 0.0f};
    m.at = Vector3{0.0f, 0.0f, 2.0f};
    m.pos = Vector3{10.0f, 20.0f, 30.0f};
    return m;
}

TEST_F(VectorTest, TransformsGoThroughTheInstalledKernels)
{
    const Matrix m = TestMatrix();
    const Vector3 p{1.0f, 2.0f, 3.0f};
    Vector3 out;
    EXPECT_EQ(Vector3TransformPoint(&out, &p, &m), &out);
    // x = 2 * -1 + 10 = 8, y = 1 + 20 = 21 and z = 3 * 2 + 30 = 36.
    EXPECT_EQ(out.x, 8.0f);
    EXPECT_EQ(out.y, 21.0f);
    EXPECT_EQ(out.z, 36.0f);
    Vector3TransformVector(&out, &p, &m);
    // A vector ignores pos, so only the rotated and scaled part remains.
    EXPECT_EQ(out.x, -2.0f);
    EXPECT_EQ(out.y, 1.0f);
    EXPECT_EQ(out.z, 6.0f);

    // Static, so that the lambda needs no capture and still converts to a plain function pointer.
    static int calls;
    calls = 0;
    auto counting = [](Vector3* o, const Vector3* i, std::int32_t n, const Matrix* mm) {
        ++calls;
        Vector3TransformPointsPlain(o, i, n, mm);
    };
    VectorSetTransformKernels(nullptr, counting, nullptr, nullptr);
    std::vector<Vector3> points = {p, p};
    Vector3TransformPoints(points.data(), points.data(), 2, &m);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(points[1].z, 36.0f);
    Vector3TransformVectors(points.data(), points.data(), 1, &m);
    // The input was the already transformed point (8, 21, 36), so x = 21 * -1.
    EXPECT_EQ(points[0].x, -21.0f);
    VectorSetTransformKernels(nullptr, nullptr, nullptr, nullptr);
    Vector3TransformPoints(points.data(), points.data(), 1, &m);
    // Passing null took the counting kernel out, so the count stays at 1.
    EXPECT_EQ(calls, 1);
}

}  // namespace

}  // namespace ox::test
