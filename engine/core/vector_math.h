#pragma once
// Small inline vector arithmetic shared by the vector, matrix and quaternion modules.

#include <cmath>

#include "engine/core/vector.h"

namespace ox {

inline float Vector3Dot(const Vector3& a, const Vector3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

inline Vector3 Vector3Cross(const Vector3& a, const Vector3& b)
{
    return Vector3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

inline Vector3 Vector3Scaled(const Vector3& v, float factor)
{
    return Vector3{v.x * factor, v.y * factor, v.z * factor};
}

inline Vector3 Vector3Sum(const Vector3& a, const Vector3& b)
{
    return Vector3{a.x + b.x, a.y + b.y, a.z + b.z};
}

inline Vector3 Vector3Difference(const Vector3& a, const Vector3& b)
{
    return Vector3{a.x - b.x, a.y - b.y, a.z - b.z};
}

inline float Vector3SquaredDistance(const Vector3& a, const Vector3& b)
{
    const Vector3 d = Vector3Difference(a, b);
    return Vector3Dot(d, d);
}

// Scaled to length one; a zero vector stays zero.
inline Vector3 Vector3Unit(const Vector3& v)
{
    const float length = std::sqrt(Vector3Dot(v, v));
    return length > 0.0f ? Vector3Scaled(v, 1.0f / length) : v;
}

// Scaled by the table inverse length; a zero vector stays zero.
inline Vector3 Vector3NormalizedFast(const Vector3& v)
{
    Vector3 out;
    Vector3NormalizeFast(&out, &v);
    return out;
}

}  // namespace ox
