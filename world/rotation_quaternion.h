#pragma once

#include "world/vector3_matrix3.h"

// The quaternion beside the three- and four-component vectors: (x, y, z) the vector part, w the
// scalar. A rotation of an angle about a unit axis a is (a sin(angle / 2), cos(angle / 2)), turning
// vectors as TMatrix3::Rotation of the same axis and angle does.
namespace gd {

struct TQuaternion : TAdditive<TQuaternion>, TScalable<TQuaternion> {
    TQuaternion() = default;
    TQuaternion(float xValue, float yValue, float zValue, float wValue) : x(xValue), y(yValue), z(zValue), w(wValue) {}

    // The axis need not be of unit length.
    static TQuaternion FromAxisAngle(const TVector3& axis, float angle);
    // The angles as TVector3::EulerAngles gives them.
    static TQuaternion FromEulerAngles(const TVector3& angles);
    // From a rotation matrix: by its trace when that is positive, else from its largest diagonal entry.
    static TQuaternion FromMatrix(const TMatrix3& m);
    // The shortest rotation taking the direction of from to that of to; opposite directions turn half
    // way round an axis perpendicular to from.
    static TQuaternion FromRotationBetween(const TVector3& from, const TVector3& to);
    // The axis is (1, 0, 0) when the rotation is none.
    void ToAxisAngle(TVector3* axis, float* angle) const;

    TQuaternion operator-() const { return TQuaternion(-x, -y, -z, -w); }
    float Dot(const TQuaternion& q) const { return x * q.x + y * q.y + z * q.z + w * q.w; }
    // The conjugate divided by the squared norm.
    TQuaternion& Invert();
    TQuaternion Inverse() const;
    TQuaternion& Normalise();
    TQuaternion Normalised() const;
    TQuaternion& operator+=(const TQuaternion& q);
    TQuaternion& operator-=(const TQuaternion& q);
    TQuaternion& operator*=(float s);
    // Multiplies by the reciprocal.
    TQuaternion& operator/=(float s) { return *this *= 1.0f / s; }

    // (1 - t) q1 + t q2, with q1 negated first when q1 . q2 < 0 so that the blend takes the short way.
    static TQuaternion Blend(const TQuaternion& q1, const TQuaternion& q2, float t);

    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;
};

}  // namespace gd
