/*
 * Turns angles in degrees into engine quaternions, making one rotation per axis and multiplying
 * the three together.
 */
#include "world/euler_rotation.h"

#include "engine/core/quaternion_rotation.h"

namespace gd {

namespace {

// The order of the factors matters: a = (1, 0, 0, 0) and b = (0, 1, 0, 0) give (0, 0, 1, 0)
// through a.x * b.y, while swapping them gives (0, 0, -1, 0).
ox::Quaternion HamiltonProduct(const ox::Quaternion& a, const ox::Quaternion& b)
{
    return ox::Quaternion{a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
                          a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

ox::Quaternion AboutAxis(float axisX, float axisY, float axisZ, float degrees)
{
    ox::Quaternion q{};
    QuaternionFromAxisAngle(q, Vec3(axisX, axisY, axisZ), degrees);
    return q;
}

}  // namespace

void QuaternionFromAxisAngle(ox::Quaternion& q, const Vec3& axis, float degrees)
{
    const ox::Vector3 engineAxis{axis.x, axis.y, axis.z};
    ox::QuaternionRotate(&q, &engineAxis, degrees, ox::kCombineReplace);
}

void QuaternionFromEulerAngles(ox::Quaternion& q, float xDegrees, float yDegrees, float zDegrees)
{
    const ox::Quaternion qX = AboutAxis(1.0f, 0.0f, 0.0f, xDegrees);
    const ox::Quaternion qY = AboutAxis(0.0f, 1.0f, 0.0f, yDegrees);
    const ox::Quaternion qZ = AboutAxis(0.0f, 0.0f, 1.0f, zDegrees);
    // Where a vector is rotated as q v q*, the z turn acts first, then y, then x.
    q = HamiltonProduct(HamiltonProduct(qX, qY), qZ);
}

}  // namespace gd
