#pragma once

#include "base/vectors.h"
#include "engine/core/quaternion.h"

// Small vector and orientation helpers that the entities and the physics share. Orientations are
// (x, y, z, w) quaternions; rotations are in degrees and post-concatenated, as the engine rotates.
namespace gd {

// position += velocity x dt; nothing for a zero velocity.
void AdvancePosition(Vec3& position, const Vec3& velocity, float dt);
// Turns the orientation about the angular velocity (radians per second) by its length x dt.
void IntegrateAngularVelocity(ox::Quaternion& orientation, const Vec3& angularVelocity, float dt);
// Turns the orientation so that its up axis follows the normal by at most the angle (0: no limit).
// Upside down the turn goes about an axis perpendicular to the up axis, since up x normal is zero.
void AlignUpVector(ox::Quaternion& orientation, const Vec3& normal, float maximumDegrees);
// pi at or below -1, 0 at or above 1, else acos.
float SafeAcos(float x);
Vec3 QuaternionRotateVector(const ox::Quaternion& orientation, const Vec3& v);
// Rotates the orientation about the unit axis by the degrees, after its existing rotation.
void RotateOrientation(ox::Quaternion& orientation, const Vec3& axis, float degrees);

// No component is infinite or not a number.
bool IsFinite(const ox::Quaternion& q);
// The vector cut to the length when it is longer.
Vec3 CapLength(const Vec3& v, float most);

constexpr float kDegreesPerRadian = 57.29578f;
// The speeds read back from bodies are capped, and received state keeps to the same caps.
constexpr float kMostLinearSpeed = 100.0f;
constexpr float kMostAngularSpeed = 6.2831855f;

}  // namespace gd
