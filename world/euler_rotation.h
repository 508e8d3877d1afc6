#pragma once

#include "base/vectors.h"
#include "engine/core/quaternion.h"

// Rotations from angles in degrees, in the engine's quaternion layout (x, y, z, then the scalar w).
// The scripts place buildings and obstacles with them, and the AI turns its vehicles with them.
namespace gd {

// A rotation of the degrees about the axis, replacing what q held.
void QuaternionFromAxisAngle(ox::Quaternion& q, const Vec3& axis, float degrees);
// The Hamilton product (qX qY) qZ of the rotations about x, y and z by the three angles in degrees.
void QuaternionFromEulerAngles(ox::Quaternion& q, float xDegrees, float yDegrees, float zDegrees);

}  // namespace gd
