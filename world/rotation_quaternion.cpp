/*
 * Builds rotations from an axis and angle, Euler angles, a matrix or two directions, and inverts,
 * normalises and blends them. Euler angles go through a matrix, so FromMatrix settles their result
 * too. Invert and Normalise change the object in place, while Inverse and Normalised run them on a
 * copy. Both divide by the norm or its root, so neither may be given a zero quaternion.
 */
#include "world/rotation_quaternion.h"

#include <algorithm>
#include <cmath>

namespace gd {

namespace {

// Below this 1 + cos of the turn, two directions count as opposite.
constexpr float kOpposite = 0.000001f;

TQuaternion FromVectorAndScalar(const TVector3& v, float w)
{
    return TQuaternion(v.x, v.y, v.z, w);
}

}  // namespace

TQuaternion TQuaternion::FromAxisAngle(const TVector3& axis, float angle)
{
    // Half the angle goes in: 90 degrees about z gives about (0, 0, 0.707, 0.707).
    return FromVectorAndScalar(axis.Normalised() * std::sin(angle * 0.5f), std::cos(angle * 0.5f));
}

TQuaternion TQuaternion::FromEulerAngles(const TVector3& angles)
{
    return FromMatrix(TMatrix3::RotationEuler(angles));
}

TQuaternion TQuaternion::FromMatrix(const TMatrix3& m)
{
    const float trace = m[0][0] + m[1][1] + m[2][2];
    // The trace is 4w² - 1, so s is 4w and above 2 here, which keeps the divisions well
    // conditioned. The identity has trace 3, s = 4 and w = 1.
    if (trace > 0.0f) {
        const float s = std::sqrt(trace + 1.0f) * 2.0f;
        return TQuaternion((m[1][2] - m[2][1]) / s, (m[2][0] - m[0][2]) / s, (m[0][1] - m[1][0]) / s, 0.25f * s);
    }
    // With w small, the largest of x, y and z is found first and the rest divided by four times
    // it. A half turn about x has diagonal (1, -1, -1), so s = 4 and x = 1.
    if (m[0][0] >= m[1][1] && m[0][0] >= m[2][2]) {
        const float s = std::sqrt(1.0f + m[0][0] - m[1][1] - m[2][2]) * 2.0f;
        return TQuaternion(0.25f * s, (m[0][1] + m[1][0]) / s, (m[0][2] + m[2][0]) / s, (m[1][2] - m[2][1]) / s);
    }
    if (m[1][1] >= m[2][2]) {
        const float s = std::sqrt(1.0f + m[1][1] - m[0][0] - m[2][2]) * 2.0f;
        return TQuaternion((m[0][1] + m[1][0]) / s, 0.25f * s, (m[1][2] + m[2][1]) / s, (m[2][0] - m[0][2]) / s);
    }
    const float s = std::sqrt(1.0f + m[2][2] - m[0][0] - m[1][1]) * 2.0f;
    return TQuaternion((m[0][2] + m[2][0]) / s, (m[1][2] + m[2][1]) / s, 0.25f * s, (m[0][1] - m[1][0]) / s);
}

TQuaternion TQuaternion::FromRotationBetween(const TVector3& from, const TVector3& to)
{
    const TVector3 a = from.Normalised();
    const TVector3 b = to.Normalised();
    const float cosine = a.Dot(b);
    // For opposite directions the cross product and 1 + cos both vanish, leaving nothing to
    // normalise. From x to y the sum is (0, 0, 1, 1), normalised to a 90 degree turn about z.
    if (1.0f + cosine >= kOpposite) {
        // (a cross b, 1 + cos) is the half-way rotation's direction: normalised, it turns by the full angle.
        return FromVectorAndScalar(a.Cross(b), 1.0f + cosine).Normalise();
    }
    // Any axis perpendicular to a: across the x axis unless a lies along it.
    TVector3 axis = a.Cross(TVector3(1.0f, 0.0f, 0.0f));
    if (axis.LengthSquared() < kOpposite) {
        axis = a.Cross(TVector3(0.0f, 1.0f, 0.0f));
    }
    // A scalar of 0 is the cosine of 90 degrees, half of the half turn.
    return FromVectorAndScalar(axis.Normalise(), 0.0f);
}

void TQuaternion::ToAxisAngle(TVector3* axis, float* angle) const
{
    // Rounding can push w just past 1, where the square root and acos would give NaN.
    const float cosHalf = std::max(-1.0f, std::min(1.0f, w));
    const float sinHalf = std::sqrt(1.0f - cosHalf * cosHalf);
    *angle = 2.0f * std::acos(cosHalf);
    *axis = sinHalf == 0.0f ? TVector3(1.0f, 0.0f, 0.0f) : TVector3(x, y, z) / sinHalf;
}

TQuaternion& TQuaternion::Invert()
{
    // This is the squared norm: (0, 0, 0, 2) has 4 and inverts to (0, 0, 0, 0.5).
    const float norm = Dot(*this);
    *this = TQuaternion(-x, -y, -z, w) * (1.0f / norm);
    return *this;
}

TQuaternion TQuaternion::Inverse() const
{
    return TQuaternion(*this).Invert();
}

TQuaternion& TQuaternion::Normalise()
{
    return *this *= 1.0f / std::sqrt(Dot(*this));
}

TQuaternion TQuaternion::Normalised() const
{
    return TQuaternion(*this).Normalise();
}

TQuaternion& TQuaternion::operator+=(const TQuaternion& q)
{
    x += q.x;
    y += q.y;
    z += q.z;
    w += q.w;
    return *this;
}

TQuaternion& TQuaternion::operator-=(const TQuaternion& q)
{
    return *this += -q;
}

TQuaternion& TQuaternion::operator*=(float s)
{
    x *= s;
    y *= s;
    z *= s;
    w *= s;
    return *this;
}

TQuaternion TQuaternion::Blend(const TQuaternion& q1, const TQuaternion& q2, float t)
{
    // q and -q are the same rotation, so the sign can be flipped freely.
    const TQuaternion from = q1.Dot(q2) < 0.0f ? -q1 : q1;
    // The sum is not normalised: halfway between two perpendicular unit quaternions its length is
    // about 0.707.
    return from * (1.0f - t) + q2 * t;
}

}  // namespace gd
