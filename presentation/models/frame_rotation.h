#pragma once
// Turning model parts, setting model transforms from quaternions and reading world transforms.

#include "base/vectors.h"
#include "engine/core/quaternion.h"

namespace ox {
struct Frame;
struct Matrix;
}  // namespace ox

namespace gd {

// Turns the frame about an axis through the frame's own position, after its existing transform.
void RotateFrameInPlace(const Vec3& axis, ox::Frame* frame, float degrees);

// The rotation part of the matrix becomes the rotation of the unit quaternion; its position is kept.
void SetMatrixRotation(ox::Matrix& matrix, const ox::Quaternion& rotation);
// After the modelling matrix was written directly: its flags measured again (a moved identity is no
// longer one) and the frame marked dirty.
void MarkModellingChanged(ox::Frame* frame);

// The unit quaternion of the frame's world rotation.
ox::Quaternion GetFrameWorldRotation(ox::Frame* frame);
// The position of the frame's world matrix.
Vec3 GetFrameWorldPosition(ox::Frame* frame);

constexpr ox::Quaternion kIdentityRotation = {0.0f, 0.0f, 0.0f, 1.0f};

}  // namespace gd
