/*
 * Moves positions and turns orientations by small steps, and guards the arithmetic against zero
 * vectors and rounding. IntegrateAngularVelocity and AlignUpVector both reduce their work to an
 * axis and an angle in degrees, which RotateOrientation applies in place.
 */
#include "physics/spatial_helpers.h"

#include "engine/core/quaternion_rotation.h"
#include "physics/entity_pose.h"

#include <cmath>

namespace gd {

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kAlignedWithin = 0.001f;

const Vec3 kUp(0.0f, 1.0f, 0.0f);

// A unit axis perpendicular to the vector.
Vec3 AnyPerpendicular(const Vec3& v)
{
    // Crossing with an axis nearly parallel to v would give almost zero, so z replaces x once v
    // leans strongly along x.
    const Vec3 other = std::fabs(v.x) < 0.9f ? Vec3(1.0f, 0.0f, 0.0f) : Vec3(0.0f, 0.0f, 1.0f);
    Vec3 axis;
    v.Cross(other, axis);
    return axis.Normalised();
}

}  // namespace

void AdvancePosition(Vec3& position, const Vec3& velocity, float dt)
{
    if (!velocity.IsZero()) {
        position += velocity * dt;
    }
}

void RotateOrientation(ox::Quaternion& orientation, const Vec3& axis, float degrees)
{
    const ox::Vector3 turnAxis{axis.x, axis.y, axis.z};
    ox::QuaternionRotate(&orientation, &turnAxis, degrees, ox::kCombinePostConcat);
}

void IntegrateAngularVelocity(ox::Quaternion& orientation, const Vec3& angularVelocity, float dt)
{
    // A spin too small for the engine's square root to measure turns nothing.
    const float speed = angularVelocity.IsZero() ? 0.0f : angularVelocity.Length();
    if (!(speed > 0.0f)) {
        return;
    }
    // A spin of 2 radians per second over 0.5 seconds turns 1 radian, about 57.3 degrees.
    RotateOrientation(orientation, angularVelocity / speed, speed * dt * kDegreesPerRadian);
}

void AlignUpVector(ox::Quaternion& orientation, const Vec3& normal, float maximumDegrees)
{
    if (normal.IsZero()) {
        return;
    }
    const Vec3 n = normal.IsNormalised() ? normal : normal.Normalised();
    const Vec3 up = QuaternionRotateVector(orientation, kUp);
    const float cosine = up.Dot(n);
    // A cosine within 0.001 of 1 means a tilt below about 2.6 degrees, which is left as it is.
    if (std::fabs(cosine - 1.0f) < kAlignedWithin) {
        return;
    }
    Vec3 axis;
    up.Cross(n, axis);
    // The near-aligned case has already returned, so a cross product this short means the two are
    // opposite.
    axis = axis.Length() > kAlignedWithin ? axis.Normalised() : AnyPerpendicular(up);
    float degrees = SafeAcos(cosine) * kDegreesPerRadian;
    if (maximumDegrees != 0.0f && degrees > maximumDegrees) {
        degrees = maximumDegrees;
    }
    RotateOrientation(orientation, axis, degrees);
}

float SafeAcos(float x)
{
    if (x <= -1.0f) {
        return kPi;
    }
    if (x >= 1.0f) {
        return 0.0f;
    }
    return std::acos(x);
}

bool IsFinite(const ox::Quaternion& q)
{
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

Vec3 CapLength(const Vec3& v, float most)
{
    // With a limit of 2.5, (3, 4, 0) becomes (1.5, 2, 0), since 25 exceeds 6.25.
    return v.Dot(v) > most * most ? v.Normalised() * most : v;
}

Vec3 QuaternionRotateVector(const ox::Quaternion& orientation, const Vec3& v)
{
    return RotateByOrientation(orientation, v);
}

}  // namespace gd
