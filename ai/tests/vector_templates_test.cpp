/*
 * Checks the vector, matrix and quaternion types against one another and against values worked out
 * by hand. Vectors are rows: v.Transformed(m) puts v on the left, so in a product the left factor
 * acts first. One rotation is built by several routes (axis and angle, quaternion, Euler angles)
 * and the results must meet. Values rounded along different paths go through the ExpectNear
 * overloads, while exact equality is kept for cases that must yield the same floats, such as an
 * in-place form against the returning one. The tests share no state, so their order does not
 * matter.
 */
#include "world/rotation_quaternion.h"
#include "world/vector3_matrix3.h"
#include "world/vector4_matrix4.h"

#include <gtest/gtest.h>

#include <cmath>

namespace gd {
namespace {

constexpr float kPi = 3.14159265f;
// An absolute tolerance, not a relative one: it suits entries of about unit size, so checks on
// larger values bring their own.
constexpr float kClose = 1e-5f;

// The label is the only way to tell which table row failed, since the reported line is the one in
// this helper.
void ExpectNear(const TVector3& a, const TVector3& b, const char* what)
{
    EXPECT_NEAR(a.x, b.x, kClose) << what;
    EXPECT_NEAR(a.y, b.y, kClose) << what;
    EXPECT_NEAR(a.z, b.z, kClose) << what;
}

void ExpectNear(const TMatrix3& a, const TMatrix3& b, const char* what)
{
    for (int i = 0; i < 3; ++i) {
        ExpectNear(a[i], b[i], what);
    }
}

// The same rotation: q or -q.
void ExpectSameRotation(const TQuaternion& a, const TQuaternion& b, const char* what)
{
    // q and -q have opposite signs in all four components, so b is flipped onto a's side before
    // comparing; a negative dot product shows that they lie on opposite sides.
    const float sign = a.Dot(b) < 0.0f ? -1.0f : 1.0f;
    EXPECT_NEAR(a.x, sign * b.x, kClose) << what;
    EXPECT_NEAR(a.y, sign * b.y, kClose) << what;
    EXPECT_NEAR(a.z, sign * b.z, kClose) << what;
    EXPECT_NEAR(a.w, sign * b.w, kClose) << what;
}

TEST(VectorTemplates, RotationsAboutEachAxisTurnTheNextAxisTowardTheOneAfter)
{
    const TVector3 x(1.0f, 0.0f, 0.0f);
    const TVector3 y(0.0f, 1.0f, 0.0f);
    const TVector3 z(0.0f, 0.0f, 1.0f);
    struct Row {
        const char* name;
        TMatrix3 rotation;
        TVector3 from;
        TVector3 to;
    };
    // Each quarter turn must take one axis exactly onto the next, which fixes the sign of
    // rotation. The axis of length 5 must give the same turn as the unit z axis, so callers need
    // not normalise it.
    const Row rows[] = {
        {"about x", TMatrix3::RotationX(kPi / 2), y, z},
        {"about y", TMatrix3::RotationY(kPi / 2), z, x},
        {"about z", TMatrix3::RotationZ(kPi / 2), x, y},
        {"axis of any length", TMatrix3::Rotation(TVector3(0.0f, 0.0f, 5.0f), kPi / 2), x, y},
        {"quaternion", TMatrix3::Rotation(TQuaternion::FromAxisAngle(x, kPi / 2)), y, z},
        {"euler", TMatrix3::RotationEuler(TVector3(0.0f, 0.0f, kPi / 2)), x, y},
    };
    for (const Row& row : rows) {
        ExpectNear(row.from.Transformed(row.rotation), row.to, row.name);
    }
}

TEST(VectorTemplates, AxisAngleQuaternionAndMatrixRoundTrip)
{
    struct Row {
        const char* name;
        TVector3 axis;
        float angle;
    };
    // Turns of 3 radians about the axes give a negative trace: each largest-diagonal branch.
    const Row rows[] = {
        {"small turn", TVector3(1.0f, 2.0f, 3.0f), 0.4f},
        {"large turn", TVector3(-2.0f, 0.5f, 1.0f), 2.5f},
        {"near half about x", TVector3(1.0f, 0.0f, 0.0f), 3.0f},
        {"near half about y", TVector3(0.0f, 1.0f, 0.0f), 3.0f},
        {"near half about z", TVector3(0.0f, 0.0f, 1.0f), 3.0f},
        {"near half tilted", TVector3(0.2f, 0.3f, -1.0f), 3.1f},
    };
    // No component is zero, so an error in any row of the matrix shows in the result.
    const TVector3 probe(0.3f, -1.2f, 2.0f);
    for (const Row& row : rows) {
        const TMatrix3 m = TMatrix3::Rotation(row.axis, row.angle);
        const TQuaternion q = TQuaternion::FromAxisAngle(row.axis, row.angle);
        EXPECT_NEAR(q.Dot(q), 1.0f, kClose) << row.name;
        ExpectNear(TMatrix3::Rotation(q), m, row.name);
        ExpectSameRotation(TQuaternion::FromMatrix(m), q, row.name);
        TVector3 axis;
        float angle = 0.0f;
        q.ToAxisAngle(&axis, &angle);
        // Each angle in the table lies between 0 and pi, where a rotation has just one axis and
        // angle, so both can be compared directly. The axis comes back with unit length whatever
        // length went in.
        ExpectNear(axis, row.axis.Normalised(), row.name);
        EXPECT_NEAR(angle, row.angle, kClose) << row.name;
        // A rotation is orthonormal: its transpose and its inverse quaternion undo it.
        ExpectNear(m * m.Transposed(), TMatrix3(), row.name);
        ExpectNear(probe.Transformed(m).Transformed(TMatrix3::Rotation(q.Inverse())), probe, row.name);
        EXPECT_NEAR(probe.Transformed(m).Length(), probe.Length(), kClose) << row.name;
    }
    TVector3 axis;
    // Starts at 1 so that a call which left it unwritten would fail the check for 0. The identity
    // turns about no axis in particular, and the x axis is the agreed answer.
    float angle = 1.0f;
    TQuaternion().ToAxisAngle(&axis, &angle);
    EXPECT_EQ(axis, TVector3(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(angle, 0.0f);
}

TEST(VectorTemplates, EulerAnglesRoundTripAndThePolesKeepTheRotation)
{
    // The middle angle stays inside -pi/2..pi/2 and the other two inside -pi..pi. Outside these
    // ranges the same rotation has another set of angles, and the round trip would return that one
    // instead.
    const TVector3 rows[] = {
        TVector3(0.1f, 0.2f, 0.3f),
        TVector3(-1.2f, 0.9f, 2.5f),
        TVector3(2.8f, -1.3f, -0.7f),
    };
    for (const TVector3& angles : rows) {
        const TMatrix3 m = TMatrix3::RotationEuler(angles);
        ExpectNear(TVector3::EulerAngles(m), angles, "angles");
        ExpectNear(TMatrix3::Rotation(TQuaternion::FromEulerAngles(angles)), m, "quaternion");
    }
    // At a pole the x and z turns blend into one: the angles differ, the rotation does not.
    for (const float y : {kPi / 2, -kPi / 2}) {
        // With y at a quarter turn, only a combination of x and z can be recovered. The extraction
        // puts all of it into x and sets z to exactly 0, so the rebuilt matrix is compared rather
        // than the angles.
        const TMatrix3 m = TMatrix3::RotationEuler(TVector3(0.3f, y, 0.2f));
        const TVector3 angles = TVector3::EulerAngles(m);
        EXPECT_EQ(angles.z, 0.0f);
        ExpectNear(TMatrix3::RotationEuler(angles), m, "pole");
    }
}

TEST(VectorTemplates, RotationBetweenTwoDirectionsTakesOneOntoTheOther)
{
    struct Row {
        const char* name;
        TVector3 from;
        TVector3 to;
    };
    // Parallel and opposite pairs have a zero cross product and so give no axis. An opposite pair
    // needs some perpendicular axis instead; the pair along x covers the case where crossing with
    // the x axis would give nothing either.
    const Row rows[] = {
        {"quarter", TVector3(1.0f, 0.0f, 0.0f), TVector3(0.0f, 3.0f, 0.0f)},
        {"skew", TVector3(1.0f, 1.0f, 0.0f), TVector3(0.0f, -0.5f, 2.0f)},
        {"same", TVector3(0.0f, 2.0f, 1.0f), TVector3(0.0f, 4.0f, 2.0f)},
        {"opposite", TVector3(0.0f, 1.0f, 1.0f), TVector3(0.0f, -1.0f, -1.0f)},
        {"opposite along x", TVector3(2.0f, 0.0f, 0.0f), TVector3(-1.0f, 0.0f, 0.0f)},
    };
    for (const Row& row : rows) {
        const TQuaternion q = TQuaternion::FromRotationBetween(row.from, row.to);
        EXPECT_NEAR(q.Dot(q), 1.0f, kClose) << row.name;
        ExpectNear(row.from.Normalised().Transformed(TMatrix3::Rotation(q)), row.to.Normalised(), row.name);
    }
}

TEST(VectorTemplates, QuaternionInverseAndBlend)
{
    // The squared length is 1 + 4 + 9 + 16 = 30, so the inverse is (-1, -2, -3, 4) / 30: for a
    // quaternion that is not of unit length, negating x, y and z is not enough.
    const TQuaternion q(1.0f, 2.0f, 3.0f, 4.0f);
    const TQuaternion inverse = q.Inverse();
    EXPECT_FLOAT_EQ(inverse.x, -1.0f / 30.0f);
    EXPECT_FLOAT_EQ(inverse.w, 4.0f / 30.0f);
    EXPECT_NEAR(q.Normalised().Dot(q.Normalised()), 1.0f, kClose);

    // The blend takes the short way: q and -q are one rotation, not opposites that cancel.
    const TQuaternion turn = TQuaternion::FromAxisAngle(TVector3(0.0f, 0.0f, 1.0f), 1.0f);
    ExpectSameRotation(TQuaternion::Blend(-turn, turn, 0.5f), turn, "q and -q");
    // Normalised first, so only the direction of the blend is checked: halfway from no turn to 1
    // radian is 0.5 radians.
    const TQuaternion half = TQuaternion::Blend(TQuaternion(), turn, 0.5f).Normalised();
    ExpectSameRotation(half, TQuaternion::FromAxisAngle(TVector3(0.0f, 0.0f, 1.0f), 0.5f), "half way");
}

TEST(VectorTemplates, ProductsComposeInRowOrderAndMayWriteIntoAnOperand)
{
    // Neither matrix is a pure rotation and the two do not commute, so a product taken in the
    // wrong order gives a different result.
    const TMatrix3 a = TMatrix3::RotationX(0.7f) * TMatrix3::Scale(TVector3(1.0f, 2.0f, 3.0f));
    const TMatrix3 b = TMatrix3::RotationZ(-0.4f) + TMatrix3::CrossProduct(TVector3(0.5f, 0.0f, 1.0f));
    const TVector3 v(1.0f, -2.0f, 0.5f);
    ExpectNear(v.Transformed(a * b), v.Transformed(a).Transformed(b), "a x b");

    TMatrix3 expected;
    // Multiply takes its factors in the opposite order to the operator: Multiply(out, a, b) gives
    // b * a. Replacing one form with the other means swapping the operands.
    TMatrix3::Multiply(expected, a, b);
    EXPECT_EQ(expected, b * a);
    // The output may be the first or the second factor. That holds only while the entries needed
    // are read before they are overwritten.
    TMatrix3 intoA = a;
    TMatrix3::Multiply(intoA, intoA, b);
    TMatrix3 intoB = b;
    TMatrix3::Multiply(intoB, a, intoB);
    EXPECT_EQ(intoA, expected);
    EXPECT_EQ(intoB, expected);
    TMatrix3 assigned = a;
    assigned *= b;
    EXPECT_EQ(assigned, a * b);

    // A pre-rotation goes on the left and acts on a row vector before the matrix does; a
    // post-rotation goes on the right and acts after it.
    TMatrix3 pre = a;
    pre.PreRotateY(0.3f);
    EXPECT_EQ(pre, TMatrix3::RotationY(0.3f) * a);
    TMatrix3 post = a;
    post.PostRotate(TVector3(1.0f, 1.0f, 0.0f), 0.3f);
    EXPECT_EQ(post, a * TMatrix3::Rotation(TVector3(1.0f, 1.0f, 0.0f), 0.3f));

    const TVector3 u(2.0f, 0.5f, -1.0f);
    ExpectNear(u.Transformed(TMatrix3::CrossProduct(v)), u.Cross(v), "cross-product matrix");
}

TEST(VectorTemplates, OrthonormalisingKeepsTheFirstDirectionAndMendsADegenerateRow)
{
    TMatrix3 skewed;
    skewed[0] = TVector3(2.0f, 0.0f, 0.0f);
    skewed[1] = TVector3(1.0f, 3.0f, 0.0f);
    skewed[2] = TVector3(1.0f, 1.0f, 4.0f);
    // Row 1 loses its part along row 0: (1, 3, 0) - (1, 0, 0) = (0, 3, 0). Row 2 then loses its
    // parts along both: (1, 1, 4) - (1, 0, 0) - (0, 1, 0) = (0, 0, 4). Lengths are left as they
    // come out; only Orthonormalise makes them 1.
    const TMatrix3 orthogonal = skewed.Orthogonalised();
    EXPECT_EQ(orthogonal[0], skewed[0]);
    ExpectNear(orthogonal[1], TVector3(0.0f, 3.0f, 0.0f), "second row");
    ExpectNear(orthogonal[2], TVector3(0.0f, 0.0f, 4.0f), "third row");
    ExpectNear(skewed.Orthonormalised(), TMatrix3(), "unit rows");

    // The second row lies along the first: with nothing left of it, it becomes the z axis.
    TMatrix3 flat;
    flat[0] = TVector3(1.0f, 0.0f, 0.0f);
    flat[1] = TVector3(2.0f, 0.0f, 0.0f);
    flat[2] = TVector3(0.0f, 1.0f, 1.0f);
    // The third row is made perpendicular to the mended second one, (0, 1, 1) - (0, 0, 1) = (0, 1,
    // 0). It is not rebuilt as a cross product, so the determinant here is -1.
    flat.Orthonormalise();
    ExpectNear(flat[1], TVector3(0.0f, 0.0f, 1.0f), "mended row");
    ExpectNear(flat[2], TVector3(0.0f, 1.0f, 0.0f), "made perpendicular to it");
}

TEST(VectorTemplates, ArithmeticDividesByTheReciprocalAndTransformsTellPointsFromDirections)
{
    const TVector3 v(3.0f, -6.0f, 9.0f);
    // Exact equality fixes the method: dividing each component by 3 directly could differ in the
    // last bit.
    EXPECT_EQ(v / 3.0f, v * (1.0f / 3.0f));
    EXPECT_EQ(v / TVector3(3.0f, -2.0f, 1.0f), TVector3(1.0f, 3.0f, 9.0f));
    EXPECT_EQ(TVector3(1.0f, 0.0f, 0.0f).Cross(TVector3(0.0f, 1.0f, 0.0f)), TVector3(0.0f, 0.0f, 1.0f));
    EXPECT_NEAR(v.Normalised().Length(), 1.0f, kClose);
    EXPECT_TRUE((v - v).IsZero());
    EXPECT_NE(v, -v);
    const TMatrix3 m = TMatrix3::Scale(4.0f);
    EXPECT_EQ(m / 4.0f, m * 0.25f);
    EXPECT_EQ(-m + m, TMatrix3().Fill(0.0f));
    EXPECT_EQ(m.Column(1), TVector3(0.0f, 4.0f, 0.0f));

    // Rows not set here keep their identity values, so z passes through unchanged.
    TMatrix4 placed;
    placed.SetRow(0, TVector4(0.0f, 1.0f, 0.0f, 0.0f));
    placed.SetRow(1, TVector4(-1.0f, 0.0f, 0.0f, 0.0f));
    placed.SetRow(3, Vec3(10.0f, 20.0f, 30.0f));
    const TVector3 p(1.0f, 2.0f, 3.0f);
    // 1 * (0, 1, 0) + 2 * (-1, 0, 0) + 3 * (0, 0, 1) = (-2, 1, 3); a point then adds the move (10,
    // 20, 30) to reach (8, 21, 33), and a direction does not.
    EXPECT_EQ(p.TransformedPoint(placed), TVector3(8.0f, 21.0f, 33.0f));
    EXPECT_EQ(p.TransformedDirection(placed), TVector3(-2.0f, 1.0f, 3.0f));
    TVector3 inPlace = p;
    EXPECT_EQ(inPlace.TransformPoint(placed), p.TransformedPoint(placed));
}

void ExpectNear(const TMatrix4& a, const TMatrix4& b, float tolerance, const char* what)
{
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            EXPECT_NEAR(a.m[i][j], b.m[i][j], tolerance) << what << " [" << i << "][" << j << "]";
        }
    }
}

TEST(VectorTemplates, GeneralInversesUndoTheirMatricesAndAgreeWithTheThreeByThreeMinors)
{
    TMatrix4 general;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            // Gives a first row of 2 1 4 0 and a last column of 0 -2 3 5. That column is not 0 0 0
            // 1, so an inverse that assumed a plain placement matrix would fail here.
            general.m[i][j] = static_cast<float>((i * 5 + j * 3) % 7) - 2.0f + (i == j ? 4.0f : 0.0f);
        }
    }
    const TMatrix3 turn = TMatrix3::Rotation(TVector3(1.0f, -1.0f, 2.0f), 0.8f);
    struct Row {
        const char* name;
        TMatrix4 matrix;
        float determinant;
    };
    // Only the scale changes volume: 2 * 3 * 0.5 = 3, while a turn and a move leave the
    // determinant at 1.
    const Row rows[] = {
        {"scale, turn, move", TMatrix4::ScaleRotationTranslation(TVector3(2.0f, 3.0f, 0.5f), turn, TVector3(4, 5, 6)),
         3.0f},
        {"turn and move", TMatrix4::RotationTranslation(turn, TVector3(-1.0f, 0.0f, 7.0f)), 1.0f},
        {"general", general, general.Determinant()},
    };
    for (const Row& row : rows) {
        const TMatrix4& m = row.matrix;
        EXPECT_NEAR(m.Determinant(), row.determinant, 1e-4f * std::fabs(row.determinant)) << row.name;
        TMatrix4 inverse;
        ASSERT_TRUE(TMatrix4::Inverse(inverse, m)) << row.name;
        ExpectNear(m * inverse, TMatrix4(), 1e-4f, row.name);
        ExpectNear(inverse * m, TMatrix4(), 1e-4f, row.name);
        // Each entry is a cofactor over the determinant, taken from the transposed place.
        for (int i = 0; i < 4; ++i) {
            for (int j = 0; j < 4; ++j) {
                // Signs alternate like a chessboard: row 1, column 0 of the inverse is minus
                // Minor3(0, 1) over the determinant.
                const float cofactor = ((i + j) % 2 == 0 ? 1.0f : -1.0f) * m.Minor3(i, j);
                EXPECT_NEAR(inverse.m[j][i], cofactor / m.Determinant(), 1e-4f) << row.name;
            }
        }
        TMatrix4 inPlace = m;
        ASSERT_TRUE(inPlace.Invert());
        EXPECT_EQ(inPlace, inverse) << row.name;
    }
    EXPECT_NE(general.Determinant(), 0.0f);

    // A singular matrix has no inverse: it is refused and the output left alone.
    TMatrix4 singular = general;
    // Row 2 becomes twice row 1, so the rows are dependent and the determinant is 0.
    singular.SetRow(2, singular.Row(1) * 2.0f);
    // Filled with a recognisable value, so that a partial write before the refusal would be seen.
    TMatrix4 out = TMatrix4::Scale(7.0f);
    EXPECT_FALSE(TMatrix4::Inverse(out, singular));
    EXPECT_EQ(out, TMatrix4::Scale(7.0f));
    EXPECT_FALSE(TMatrix4().Fill(0.0f).Invert());
}

TEST(VectorTemplates, FourByFourTransformsScaleTurnAndMoveInThatOrder)
{
    const TMatrix3 turn = TMatrix3::RotationZ(kPi / 2);
    const TMatrix4 m = TMatrix4::ScaleRotationTranslation(TVector3(2.0f, 3.0f, 4.0f), turn, TVector3(10, 20, 30));
    const TVector3 p(1.0f, 1.0f, 1.0f);
    // (1, 1, 1) scales to (2, 3, 4), the quarter turn about z makes it (-3, 2, 4), and the move
    // ends at (7, 22, 34). Turning before scaling would give (-2, 3, 4) instead.
    ExpectNear(p.TransformedPoint(m), TVector3(-3.0f + 10.0f, 2.0f + 20.0f, 4.0f + 30.0f), "point");
    ExpectNear(p.TransformedDirection(m), TVector3(-3.0f, 2.0f, 4.0f), "direction");
    EXPECT_EQ(m, TMatrix4::Scale(TVector3(2.0f, 3.0f, 4.0f)) * TMatrix4(turn) *
                     TMatrix4::Translation(TVector3(10, 20, 30)));

    TMatrix4 pre = m;
    pre.PreRotateX(0.5f);
    EXPECT_EQ(pre, TMatrix4::RotationX(0.5f) * m);
    TMatrix4 post = m;
    post.PostRotate(TQuaternion::FromAxisAngle(TVector3(0.0f, 1.0f, 0.0f), 0.5f));
    // Compared with a tolerance because the quaternion reaches the rotation through other
    // arithmetic than RotationY.
    ExpectNear(post, m * TMatrix4::RotationY(0.5f), kClose, "post-rotated by a quaternion");
    EXPECT_EQ(m.Transposed().Column(3), m.Row(3));

    // Widening a three-component vector sets w to 0, which makes it a direction: the translation
    // at the end of the test leaves it unchanged.
    const TVector4 v(TVector3(3.0f, 0.0f, 4.0f));
    EXPECT_EQ(v.w, 0.0f);
    EXPECT_EQ(v / 2.0f, v * 0.5f);
    EXPECT_NEAR(v.Normalised().Length(), 1.0f, kClose);
    EXPECT_EQ(v + TVector4(1.0f, 1.0f, 1.0f, 1.0f), v + 1.0f);
    EXPECT_EQ(v.Transformed(TMatrix4::Translation(TVector3(5, 5, 5))), v);
}

}  // namespace
}  // namespace gd
