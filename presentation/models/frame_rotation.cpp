/*
 * Changes a frame's own modelling matrix and reads back its world matrix. Code that writes the
 * modelling matrix directly, as SetMatrixRotation does, has to be followed by
 * MarkModellingChanged; RotateFrameInPlace goes through the engine's frame calls instead.
 */
#include "presentation/models/frame_rotation.h"

#include "engine/core/frame.h"
#include "engine/core/matrix.h"
#include "engine/core/quaternion_rotation.h"

namespace gd {

void RotateFrameInPlace(const Vec3& axis, ox::Frame* frame, float degrees)
{
    // A copy, not a reference: the first translation moves the frame to the origin, and the last
    // one still needs the old position to bring it back.
    const ox::Vector3 position = frame->modelling.pos;
    const ox::Vector3 back{-position.x, -position.y, -position.z};
    const ox::Vector3 turnAxis{axis.x, axis.y, axis.z};
    ox::FrameTranslate(frame, &back, ox::kCombinePostConcat);
    ox::FrameRotate(frame, &turnAxis, degrees, ox::kCombinePostConcat);
    ox::FrameTranslate(frame, &position, ox::kCombinePostConcat);
}

// Expects a unit quaternion, since the terms assume length 1. A quarter turn about z, (0, 0,
// 0.7071, 0.7071), gives zz = wz = 0.5, so right becomes (0, 1, 0), up (-1, 0, 0) and at stays (0,
// 0, 1).
void SetMatrixRotation(ox::Matrix& matrix, const ox::Quaternion& q)
{
    const float xx = q.x * q.x;
    const float yy = q.y * q.y;
    const float zz = q.z * q.z;
    const float xy = q.x * q.y;
    const float xz = q.x * q.z;
    const float yz = q.y * q.z;
    const float wx = q.w * q.x;
    const float wy = q.w * q.y;
    const float wz = q.w * q.z;
    // Rows are the images of the axes: a point is the row vector times the matrix.
    matrix.right = {1.0f - 2.0f * (yy + zz), 2.0f * (xy + wz), 2.0f * (xz - wy)};
    matrix.up = {2.0f * (xy - wz), 1.0f - 2.0f * (xx + zz), 2.0f * (yz + wx)};
    matrix.at = {2.0f * (xz + wy), 2.0f * (yz - wx), 1.0f - 2.0f * (xx + yy)};
}

void MarkModellingChanged(ox::Frame* frame)
{
    ox::MatrixUpdateFlags(&frame->modelling, nullptr);
    ox::FrameMarkDirty(frame);
}

ox::Quaternion GetFrameWorldRotation(ox::Frame* frame)
{
    ox::Quaternion rotation = kIdentityRotation;
    ox::QuaternionFromMatrix(&rotation, ox::FrameGetWorldMatrix(frame));
    return rotation;
}

Vec3 GetFrameWorldPosition(ox::Frame* frame)
{
    const ox::Vector3& position = ox::FrameGetWorldMatrix(frame)->pos;
    return Vec3(position.x, position.y, position.z);
}

}  // namespace gd
