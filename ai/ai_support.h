#pragma once

#include "base/vectors.h"
#include "engine/core/matrix.h"
#include "engine/core/quaternion.h"
#include "world/euler_rotation.h"

// Small helpers the AI shares: quaternions in the engine's layout (x, y, z, then the scalar w),
// integer powers, x-z directions, the two x-z tests of the drive layers' obstacle avoidance and the
// x-z distance to a stretch of road.
namespace gd {

void QuaternionIdentity(ox::Quaternion& q);
// The rotation rows of q scaled by 2 / |q|^2, so a quaternion of any length gives a rotation;
// position zero, flags orthonormal.
void QuaternionToMatrix(const ox::Quaternion& q, ox::Matrix& matrix);

// a^n by repeated squaring, wrapping as 32-bit integers do; for n < 0, 1 / a^|n| in integer division,
// which is 0 when a^|n| is (0^-1 divides by nothing and gives 0).
int IntegerPower(int a, int n);
float IntegerPowerAsFloat(int a, int n);

// The unit vector of (x, z); (0, 0) stays as it is.
Vec2 NormalisedXZ(float x, float z);

// Whether the x-z bounding rectangles of the segments a-b and c-d overlap or touch; y is ignored.
bool SegmentBoundsOverlapXZ(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d);
// |r - p|^2 <= |q - p|^2 + d^2, lengths in three dimensions.
bool IsNearerThanTarget(const Vec3& p, const Vec3& q, const Vec3& r, float d);
// The squared x-z distance from p to the nearest point of the segment a-b (to a when a = b).
float DistanceSquaredToSegmentXZ(const Vec3& p, const Vec3& a, const Vec3& b);

}  // namespace gd
