/*
 * Does the vector's sums, cross product and squared distances directly, and passes through the
 * engine's vector type for normalising and length. Normalize relies on Normalised and IsNormalised
 * on Length, so a change to either engine call reaches both forms.
 */
#include "base/vectors.h"

#include "base/engine_vectors.h"
#include "engine/core/vector.h"

#include <cmath>

namespace gd {

Vec3& Vec3::operator+=(const Vec3& v)
{
    x += v.x;
    y += v.y;
    z += v.z;
    return *this;
}

Vec3& Vec3::operator-=(const Vec3& v)
{
    x -= v.x;
    y -= v.y;
    z -= v.z;
    return *this;
}

void Vec3::Cross(const Vec3& v, Vec3& destination) const
{
    // The product is complete in a temporary before it is assigned, so no operand is overwritten
    // while still needed.
    destination = Vec3(y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x);
}

void Vec3::Normalize()
{
    *this = Normalised();
}

Vec3 Vec3::Normalised() const
{
    const ox::Vector3 in = ToEngine(*this);
    ox::Vector3 out{};
    ox::Vector3Normalize(&out, &in);
    return FromEngine(out);
}

float Vec3::Length() const
{
    if (IsZero()) {
        return 0.0f;
    }
    const ox::Vector3 in = ToEngine(*this);
    return ox::Vector3Length(&in);
}

bool Vec3::IsNormalised() const
{
    const float length = Length();
    // A length that is not a number fails both comparisons and gives false.
    return length - 1.0f < 0.001f && 1.0f - length < 0.001f;
}

bool Vec3::IsFinite() const
{
    return std::isfinite(x) && std::isfinite(y) && std::isfinite(z);
}

float Vec3::DistanceSquared(const Vec3& v) const
{
    return (x - v.x) * (x - v.x) + (y - v.y) * (y - v.y) + (z - v.z) * (z - v.z);
}

float Vec3::DistanceSquaredXZ(const Vec3& v) const
{
    const float dx = x - v.x;
    const float dz = z - v.z;
    return dx * dx + dz * dz;
}

}  // namespace gd
