/*
 * Converts between rotation matrices, axis-and-angle pairs and quaternions, and combines
 * rotations. The conversions work with half angles, since a turn by t is stored as sin(t/2) times
 * the axis and cos(t/2). Arguments are checked before anything is written, except in the modulus
 * function, which needs a valid pointer.
 */
#include "engine/core/quaternion_rotation.h"

#include <cmath>

#include "engine/core/error.h"
#include "engine/core/vector_math.h"

namespace ox {

namespace {

constexpr float kHalfRadiansPerDegree = 0.008726646f;
constexpr float kDegreesPerHalfRadian = 114.59155f;
constexpr float kQuarterTurn = 1.5707964f;
constexpr float kHalfTurn = 3.1415927f;

// The branch of the largest diagonal element (ties go to the last), for a trace that is not positive.
Quaternion FromLargestDiagonal(const Matrix& m)
{
    if (m.right.x > m.up.y && m.right.x > m.at.z) {
        // For a rotation matrix s is twice the size of x, and at least 1 when the trace is not
        // positive, so the divisions are well behaved. A half turn about x has the diagonal 1, -1,
        // -1, which gives s = 2 and x = 1.
        const float s = VectorSqrt(m.right.x - (m.at.z + m.up.y) + 1.0f);
        return Quaternion{s / 2.0f, (m.up.x + m.right.y) * 0.5f / s, (m.at.x + m.right.z) * 0.5f / s,
                          (m.up.z - m.at.y) * 0.5f / s};
    }
    if (m.up.y > m.at.z && m.up.y >= m.right.x) {
        const float s = VectorSqrt(m.up.y - (m.at.z + m.right.x) + 1.0f);
        return Quaternion{(m.up.x + m.right.y) * 0.5f / s, s / 2.0f, (m.at.y + m.up.z) * 0.5f / s,
                          (m.at.x - m.right.z) * 0.5f / s};
    }
    const float s = VectorSqrt(m.at.z - (m.up.y + m.right.x) + 1.0f);
    return Quaternion{(m.at.x + m.right.z) * 0.5f / s, (m.at.y + m.up.z) * 0.5f / s, s / 2.0f,
                      (m.right.y - m.up.x) * 0.5f / s};
}

// The Hamilton product a x b.
Quaternion Product(const Quaternion& a, const Quaternion& b)
{
    const Vector3 av{a.x, a.y, a.z};
    const Vector3 bv{b.x, b.y, b.z};
    const Vector3 v = Vector3Sum(Vector3Sum(Vector3Scaled(bv, a.w), Vector3Scaled(av, b.w)), Vector3Cross(av, bv));
    // The result is a new value, so QuaternionRotate can assign it to one of the operands.
    return Quaternion{v.x, v.y, v.z, a.w * b.w - Vector3Dot(av, bv)};
}

void ReportQuaternionError(std::uint32_t code)
{
    ErrorReport(kPluginIdQuaternions, code);
}

}  // namespace

int QuaternionFromMatrix(Quaternion* quaternion, const Matrix* matrix)
{
    // Fails without recording an error, unlike the two rotation functions below.
    if (!quaternion || !matrix) {
        return 0;
    }
    const Matrix& m = *matrix;
    const float trace = m.right.x + m.up.y + m.at.z;
    // For a rotation the trace is 4w² - 1, so here w is above one half and s = 2w is above 1. The
    // identity has trace 3, giving s = 2 and w = 1.
    if (trace > 0.0f) {
        const float s = VectorSqrt(trace + 1.0f);
        *quaternion = Quaternion{(m.up.z - m.at.y) * 0.5f / s, (m.at.x - m.right.z) * 0.5f / s,
                                 (m.right.y - m.up.x) * 0.5f / s, s / 2.0f};
    } else {
        *quaternion = FromLargestDiagonal(m);
    }
    return 1;
}

Quaternion* QuaternionRotate(Quaternion* quaternion, const Vector3* axis, float degrees, std::int32_t combine)
{
    if (!quaternion || !axis) {
        ReportQuaternionError(kErrorInvalidArgument);
        return nullptr;
    }
    // Leaves post-concatenation as the one value that can reach the default case of the switch.
    if (combine != kCombineReplace && combine != kCombinePreConcat && combine != kCombinePostConcat) {
        ReportQuaternionError(ErrorMakeCode(kErrorInvalidValue, "Invalid combination type"));
        return nullptr;
    }
    const float half = degrees * kHalfRadiansPerDegree;
    Vector3 unitAxis;
    // The caller's axis may have another length than 1 and is left unchanged.
    Vector3Normalize(&unitAxis, axis);
    const Vector3 v = Vector3Scaled(unitAxis, std::sin(half));
    const Quaternion rotation{v.x, v.y, v.z, std::cos(half)};
    // When vectors are transformed, q x r applies the new rotation before the old one, and r x q
    // applies it after.
    switch (combine) {
    case kCombineReplace:
        *quaternion = rotation;
        break;
    case kCombinePreConcat:
        *quaternion = Product(*quaternion, rotation);
        break;
    default:
        *quaternion = Product(rotation, *quaternion);
        break;
    }
    return quaternion;
}

const Quaternion* QuaternionQueryRotation(const Quaternion* quaternion, Vector3* axis, float* degrees)
{
    if (!quaternion || !axis || !degrees) {
        ReportQuaternionError(kErrorInvalidArgument);
        return nullptr;
    }
    const Vector3 v{quaternion->x, quaternion->y, quaternion->z};
    const float length = VectorSqrt(Vector3Dot(v, v));
    // A zero vector part has no direction; the axis then comes out as zero instead of dividing by
    // zero.
    const float inverse = length > 0.0f ? 1.0f / length : 0.0f;
    // Uses only the ratio of the two parts, so the angle does not depend on the quaternion's
    // modulus.
    const float half = std::atan2(length, quaternion->w);
    // A half angle beyond a quarter turn means more than 180 degrees, so the axis is reversed and
    // the shorter way round is reported: 270 degrees about z becomes 90 about -z.
    if (half > kQuarterTurn) {
        *axis = Vector3Scaled(v, -inverse);
        *degrees = (kHalfTurn - half) * kDegreesPerHalfRadian;
    } else {
        *axis = Vector3Scaled(v, inverse);
        *degrees = half * kDegreesPerHalfRadian;
    }
    return quaternion;
}

float QuaternionModulus(const Quaternion* quaternion)
{
    const Quaternion& q = *quaternion;
    return VectorSqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
}

}  // namespace ox
