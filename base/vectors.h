#pragma once

// The game's two small vector records. Scripts build them with number constructors and receive them
// as copies; Vec3 has the layout of the engine's Vector3 (three floats, no padding), so it can be
// handed to the engine's vector functions as it is. Lengths and normalisation go through the engine's
// table square roots (about eleven bits of precision), so they need the engine to be started.
namespace gd {

struct Vec2 {
    Vec2() = default;
    Vec2(float xValue, float yValue) : x(xValue), y(yValue) {}

    float x = 0.0f;
    float y = 0.0f;
};

struct Vec3 {
    Vec3() = default;
    Vec3(float xValue, float yValue, float zValue) : x(xValue), y(yValue), z(zValue) {}

    Vec3 operator+(const Vec3& v) const { return Vec3(x + v.x, y + v.y, z + v.z); }
    Vec3 operator-(const Vec3& v) const { return Vec3(x - v.x, y - v.y, z - v.z); }
    Vec3 operator*(float f) const { return Vec3(x * f, y * f, z * f); }
    // One reciprocal and three products, as the engine scales.
    Vec3 operator/(float f) const { return *this * (1.0f / f); }
    Vec3& operator+=(const Vec3& v);
    Vec3& operator-=(const Vec3& v);

    float Dot(const Vec3& v) const { return x * v.x + y * v.y + z * v.z; }
    // Writes this x v to the destination, which may be this vector or v.
    void Cross(const Vec3& v, Vec3& destination) const;
    void Normalize();
    Vec3 Normalised() const;
    // Exact comparison: -0 counts as zero.
    bool IsZero() const { return x == 0.0f && y == 0.0f && z == 0.0f; }
    // 0 for the zero vector without asking the engine.
    float Length() const;
    // Unit length within 0.001.
    bool IsNormalised() const;
    // No component is infinite or not a number.
    bool IsFinite() const;
    float DistanceSquared(const Vec3& v) const;
    float SquaredDistanceTo(const Vec3& v) const { return DistanceSquared(v); }
    // Each difference rounded to a float before it is squared; y plays no part.
    float DistanceSquaredXZ(const Vec3& v) const;

    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

static_assert(sizeof(Vec3) == 3 * sizeof(float), "Vec3 must match the engine's Vector3");

// A float times a vector.
inline Vec3 ScaleVec3(float f, const Vec3& v)
{
    return v * f;
}

}  // namespace gd
