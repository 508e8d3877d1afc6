#pragma once
// The quaternion functions built on the engine's table square root and vector normalisation.
// Errors are recorded with plug-in id 0x195.

#include <cstdint>

#include "engine/core/matrix.h"
#include "engine/core/quaternion.h"

namespace ox {

constexpr std::int32_t kPluginIdQuaternions = 0x195;

// A unit quaternion from the matrix's rotation part; 1, or 0 for a null argument.
int QuaternionFromMatrix(Quaternion* quaternion, const Matrix* matrix);
// Combines a rotation of the given degrees about the axis with the quaternion (0 replace,
// 1 q = q x r, 2 q = r x q); null for a null argument or another combine value.
Quaternion* QuaternionRotate(Quaternion* quaternion, const Vector3* axis, float degrees, std::int32_t combine);
// The unit axis and the angle in degrees, between 0 and 180.
const Quaternion* QuaternionQueryRotation(const Quaternion* quaternion, Vector3* axis, float* degrees);
float QuaternionModulus(const Quaternion* quaternion);

}  // namespace ox
