/*
 * Checks conversion from a matrix to a quaternion, rotation about an axis with each way of
 * combining, the query back to axis and angle, and the refusal of bad arguments. The expected
 * values follow from a turn by t about a unit axis being (axis * sin(t/2), cos(t/2)).
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core_modules_fixture.h"
#include "engine/core/quaternion_rotation.h"

namespace ox::test {

namespace {

using QuaternionRotationTest = CoreModulesTest;

// Compares sign as well as size: q and -q describe the same rotation, but only the expected one
// passes.
void ExpectNear(const Quaternion& q, float x, float y, float z, float w)
{
    EXPECT_NEAR(q.x, x, 2.0e-3f);
    EXPECT_NEAR(q.y, y, 2.0e-3f);
    EXPECT_NEAR(q.z, z, 2.0e-3f);
    EXPECT_NEAR(q.w, w, 2.0e-3f);
}

TEST_F(QuaternionRotationTest, FromMatrixCoversEveryBranch)
{
    Matrix m{};
    const Vector3 identityAxis{0.0f, 0.0f, 1.0f};
    // At an angle of 0 the axis does not matter; the result is the identity, whose trace of 3
    // takes the branch for a positive trace.
    MatrixRotate(&m, &identityAxis, 0.0f, kCombineReplace);
    Quaternion q{};
    EXPECT_EQ(QuaternionFromMatrix(&q, &m), 1);
    ExpectNear(q, 0.0f, 0.0f, 0.0f, 1.0f);
    // Half turns have a trace of -1 and take the branch of their axis.
    for (const Vector3& axis : {Vector3{1.0f, 0.0f, 0.0f}, Vector3{0.0f, 1.0f, 0.0f}, Vector3{0.0f, 0.0f, 1.0f}}) {
        MatrixRotate(&m, &axis, 180.0f, kCombineReplace);
        QuaternionFromMatrix(&q, &m);
        // For 180 degrees sin(90) = 1 and cos(90) = 0, so the vector part is the axis itself and w
        // vanishes.
        ExpectNear(q, axis.x, axis.y, axis.z, 0.0f);
    }
    EXPECT_EQ(QuaternionFromMatrix(nullptr, &m), 0);
    EXPECT_EQ(QuaternionFromMatrix(&q, nullptr), 0);
}

TEST_F(QuaternionRotationTest, RotateQueryAndModulus)
{
    Quaternion q{0.0f, 0.0f, 0.0f, 1.0f};
    // Deliberately not of unit length: the rotation must normalise it, and the query returns a
    // length of 1.
    const Vector3 axis{0.0f, 0.0f, 2.0f};
    ASSERT_EQ(QuaternionRotate(&q, &axis, 90.0f, kCombineReplace), &q);
    ExpectNear(q, 0.0f, 0.0f, 0.7071f, 0.7071f);
    Vector3 queried;
    float degrees;
    ASSERT_EQ(QuaternionQueryRotation(&q, &queried, &degrees), &q);
    EXPECT_NEAR(queried.z, 1.0f, 2.0e-3f);
    EXPECT_NEAR(degrees, 90.0f, 0.1f);
    EXPECT_NEAR(QuaternionModulus(&q), 1.0f, 2.0e-3f);

    // Two quarter turns about z make a half turn whichever way they combine.
    Quaternion pre = q;
    QuaternionRotate(&pre, &axis, 90.0f, kCombinePreConcat);
    ExpectNear(pre, 0.0f, 0.0f, 1.0f, 0.0f);
    const Vector3 x{1.0f, 0.0f, 0.0f};
    Quaternion post = q;
    QuaternionRotate(&post, &x, 90.0f, kCombinePostConcat);  // r x q
    // Both orders give 0.5 in x, z and w. Only y differs, because it comes from the cross product
    // of the two axes: x cross z is -y here, while z cross x is +y below.
    ExpectNear(post, 0.5f, -0.5f, 0.5f, 0.5f);
    Quaternion preX = q;
    QuaternionRotate(&preX, &x, 90.0f, kCombinePreConcat);  // q x r
    ExpectNear(preX, 0.5f, 0.5f, 0.5f, 0.5f);
}

TEST_F(QuaternionRotationTest, QueryOfMoreThanAHalfTurnFlipsTheAxis)
{
    // Taken directly, w = -0.7071 means 2 * acos(w) = 270 degrees about +z. The query reports the
    // same rotation as 90 degrees about -z.
    const Quaternion q{0.0f, 0.0f, 0.7071f, -0.7071f};
    Vector3 axis;
    float degrees;
    QuaternionQueryRotation(&q, &axis, &degrees);
    EXPECT_NEAR(axis.z, -1.0f, 2.0e-3f);
    EXPECT_NEAR(degrees, 90.0f, 0.1f);
}

TEST_F(QuaternionRotationTest, BadArgumentsAreRefusedWithTheQuaternionError)
{
    Quaternion q{0.0f, 0.0f, 0.0f, 1.0f};
    const Vector3 axis{0.0f, 0.0f, 1.0f};
    // 3 is not a known way of combining. The quaternion must stay as it was, which the check of w
    // covers, and the error code differs from the one for null pointers.
    EXPECT_EQ(QuaternionRotate(&q, &axis, 90.0f, 3), nullptr);
    EngineError error = TakeError();
    EXPECT_EQ(error.code, kErrorInvalidValue);
    EXPECT_EQ(q.w, 1.0f);
    EXPECT_EQ(QuaternionRotate(nullptr, &axis, 90.0f, 0), nullptr);
    EXPECT_EQ(TakeError().code, kErrorInvalidArgument);
    float degrees;
    EXPECT_EQ(QuaternionQueryRotation(&q, nullptr, &degrees), nullptr);
    EXPECT_EQ(TakeError().code, kErrorInvalidArgument);
}

}  // namespace

}  // namespace ox::test
