/*
 * Implements the row-vector and 3 x 3 matrix arithmetic. Normalised, Transformed, Orthogonalised
 * and Orthonormalised copy the object and run the in-place form on the copy, while the 4 x 4
 * transforms share one helper. The single-axis rotations go through the axis-angle Rotation, and
 * RotationEuler chains them. EulerAngles goes the other way, from a matrix back to angles.
 */
#include "world/vector3_matrix3.h"

#include <cmath>

#include "world/rotation_quaternion.h"
#include "world/vector4_matrix4.h"

namespace gd {

namespace {

// Compared with 1 - |sin y|, so the pole case begins about 0.26 degrees from a quarter turn.
constexpr float kPoleThreshold = 0.00001f;
// Compared with a squared length, so it stands for a row shorter than about 0.003.
constexpr float kDegenerateRow = 0.00001f;

// v x M of the first three columns, with w as the vector's fourth component.
TVector3 TransformByMatrix4(const TVector3& v, const TMatrix4& matrix, float w)
{
    // A w of 1 adds the fourth row as a translation and a w of 0 drops it. The fourth column is
    // not read, so no perspective divide takes place.
    const float(&m)[4][4] = matrix.m;
    return TVector3(v.x * m[0][0] + v.y * m[1][0] + v.z * m[2][0] + w * m[3][0],
                    v.x * m[0][1] + v.y * m[1][1] + v.z * m[2][1] + w * m[3][1],
                    v.x * m[0][2] + v.y * m[1][2] + v.z * m[2][2] + w * m[3][2]);
}

// Takes from each row its parts along the rows before it, and with unit set scales it to length 1.
TMatrix3& GramSchmidt(TMatrix3& m, bool unit)
{
    // The rows before i are already finished when row i is reached, so the order matters. For
    // example, rows (2,0,0) and (3,4,0) give along = 4 and a dot product of 6; 1.5 times the first
    // row is taken away, leaving (0,4,0).
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < i; ++j) {
            const float along = m.rows[j].LengthSquared();
            // A zero row has no direction to remove, and dividing by its squared length would give
            // NaN.
            if (along > 0.0f) {
                m.rows[i] -= m.rows[j] * (m.rows[i].Dot(m.rows[j]) / along);
            }
        }
        if (unit) {
            if (m.rows[i].LengthSquared() < kDegenerateRow) {
                // Gives the row a usable length, because Normalise would turn a zero row into NaN.
                m.rows[i].z = 1.0f;
            }
            m.rows[i].Normalise();
        }
    }
    return m;
}

}  // namespace

TVector3& TVector3::operator+=(const TVector3& v)
{
    x += v.x;
    y += v.y;
    z += v.z;
    return *this;
}

TVector3& TVector3::operator-=(const TVector3& v)
{
    x -= v.x;
    y -= v.y;
    z -= v.z;
    return *this;
}

TVector3& TVector3::operator*=(const TVector3& v)
{
    x *= v.x;
    y *= v.y;
    z *= v.z;
    return *this;
}

TVector3& TVector3::operator/=(const TVector3& v)
{
    x /= v.x;
    y /= v.y;
    z /= v.z;
    return *this;
}

// The scalar forms of +=, -= and *= spread s over a whole vector and reuse the component-wise
// operators.
TVector3& TVector3::operator+=(float s)
{
    return *this += TVector3(s);
}

TVector3& TVector3::operator-=(float s)
{
    return *this -= TVector3(s);
}

TVector3& TVector3::operator*=(float s)
{
    return *this *= TVector3(s);
}

TVector3& TVector3::operator/=(float s)
{
    return *this *= 1.0f / s;
}

TVector3 TVector3::Cross(const TVector3& v) const
{
    return TVector3(y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x);
}

float TVector3::Length() const
{
    return std::sqrt(LengthSquared());
}

TVector3& TVector3::Normalise()
{
    // Needs a non-zero vector: with length 0 the factor is infinite and 0 times infinity makes
    // each component NaN.
    return *this *= 1.0f / std::sqrt(LengthSquared());
}

TVector3 TVector3::Normalised() const
{
    return TVector3(*this).Normalise();
}

TVector3& TVector3::Transform(const TMatrix3& m)
{
    // Computed into a copy first: the components are read after the first is written.
    *this = m.rows[0] * x + m.rows[1] * y + m.rows[2] * z;
    return *this;
}

TVector3 TVector3::Transformed(const TMatrix3& m) const
{
    return TVector3(*this).Transform(m);
}

TVector3& TVector3::TransformPoint(const TMatrix4& m)
{
    *this = TransformByMatrix4(*this, m, 1.0f);
    return *this;
}

TVector3 TVector3::TransformedPoint(const TMatrix4& m) const
{
    return TransformByMatrix4(*this, m, 1.0f);
}

TVector3& TVector3::TransformDirection(const TMatrix4& m)
{
    *this = TransformByMatrix4(*this, m, 0.0f);
    return *this;
}

TVector3 TVector3::TransformedDirection(const TMatrix4& m) const
{
    return TransformByMatrix4(*this, m, 0.0f);
}

TVector3 TVector3::EulerAngles(const TMatrix3& m)
{
    // m[0][2] = -sin y; away from the poles cos y carries the other two angles.
    const float sinY = -m[0][2];
    if (std::fabs(sinY) < 1.0f - kPoleThreshold) {
        // Within this range cos y is positive, so it cancels out of both atan2 calls without
        // changing their quadrants.
        return TVector3(std::atan2(m[1][2], m[2][2]), std::asin(sinY), std::atan2(m[0][1], m[0][0]));
    }
    // Here cos y is almost 0 and the entries used above lose their meaning. With z taken as 0,
    // m[1][1] is cos x and m[2][1] is -sin x, which gives x. Passing exactly 1 or -1 to asin
    // avoids the NaN it returns when rounding has pushed sin y past 1.
    return TVector3(std::atan2(-m[2][1], m[1][1]), std::asin(sinY > 0.0f ? 1.0f : -1.0f), 0.0f);
}

bool operator==(const TVector3& a, const TVector3& b)
{
    // A NaN component makes a vector unequal even to itself, while 0 and -0 compare equal.
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

bool operator!=(const TVector3& a, const TVector3& b)
{
    return !(a == b);
}

TMatrix3::TMatrix3()
{
    // The other entries are already 0 from TVector3's member initialisers.
    rows[0].x = rows[1].y = rows[2].z = 1.0f;
}

TMatrix3& TMatrix3::Fill(float value)
{
    rows[0] = rows[1] = rows[2] = TVector3(value);
    return *this;
}

TMatrix3& TMatrix3::SetIdentity()
{
    *this = TMatrix3();
    return *this;
}

bool TMatrix3::IsIdentity() const
{
    // No tolerance is applied, so a rotation by a full turn can fail this test through rounding.
    return *this == TMatrix3();
}

TMatrix3 TMatrix3::Scale(float s)
{
    return Scale(TVector3(s));
}

TMatrix3 TMatrix3::Scale(const TVector3& s)
{
    TMatrix3 m;
    m.rows[0] = TVector3(s.x, 0.0f, 0.0f);
    m.rows[1] = TVector3(0.0f, s.y, 0.0f);
    m.rows[2] = TVector3(0.0f, 0.0f, s.z);
    return m;
}

TMatrix3 TMatrix3::RotationX(float angle)
{
    return Rotation(TVector3(1.0f, 0.0f, 0.0f), angle);
}

TMatrix3 TMatrix3::RotationY(float angle)
{
    return Rotation(TVector3(0.0f, 1.0f, 0.0f), angle);
}

TMatrix3 TMatrix3::RotationZ(float angle)
{
    return Rotation(TVector3(0.0f, 0.0f, 1.0f), angle);
}

TMatrix3 TMatrix3::RotationEuler(const TVector3& angles)
{
    return RotationX(angles.x) * RotationY(angles.y) * RotationZ(angles.z);
}

// Expects a unit quaternion, as nothing here divides by its length. A quarter turn about z has z =
// w = 0.7071, so row 0 becomes (0, 1, 0): x is turned onto y.
TMatrix3 TMatrix3::Rotation(const TQuaternion& q)
{
    const float x = q.x;
    const float y = q.y;
    const float z = q.z;
    const float w = q.w;
    TMatrix3 m;
    m.rows[0] = TVector3(1.0f - 2.0f * (y * y + z * z), 2.0f * (x * y + z * w), 2.0f * (x * z - y * w));
    m.rows[1] = TVector3(2.0f * (x * y - z * w), 1.0f - 2.0f * (x * x + z * z), 2.0f * (y * z + x * w));
    m.rows[2] = TVector3(2.0f * (x * z + y * w), 2.0f * (y * z - x * w), 1.0f - 2.0f * (x * x + y * y));
    return m;
}

TMatrix3 TMatrix3::Rotation(const TVector3& axis, float angle)
{
    // Row-vector form of Rodrigues' rotation: cos I + (1 - cos) a a^T - sin C(a).
    const TVector3 a = axis.Normalised();
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    TMatrix3 m = Scale(c);
    for (int i = 0; i < 3; ++i) {
        // Adds row i of (1 - cos) a a^T, which is the axis scaled by its own component i.
        m.rows[i] += a * (a[i] * (1.0f - c));
    }
    // For a quarter turn about z, row 0 is 0 before this step, and taking away (0, -1, 0) leaves
    // (0, 1, 0). Subtracting is what makes a positive angle turn x toward y.
    return m -= CrossProduct(a) * s;
}

TMatrix3 TMatrix3::CrossProduct(const TVector3& v)
{
    TMatrix3 m;
    m.rows[0] = TVector3(0.0f, -v.z, v.y);
    m.rows[1] = TVector3(v.z, 0.0f, -v.x);
    m.rows[2] = TVector3(-v.y, v.x, 0.0f);
    return m;
}

TMatrix3 TMatrix3::operator-() const
{
    return *this * -1.0f;
}

TMatrix3& TMatrix3::operator+=(const TMatrix3& m)
{
    for (int i = 0; i < 3; ++i) {
        rows[i] += m.rows[i];
    }
    return *this;
}

TMatrix3& TMatrix3::operator-=(const TMatrix3& m)
{
    for (int i = 0; i < 3; ++i) {
        rows[i] -= m.rows[i];
    }
    return *this;
}

TMatrix3& TMatrix3::operator*=(float s)
{
    for (TVector3& row : rows) {
        row *= s;
    }
    return *this;
}

TMatrix3& TMatrix3::operator/=(float s)
{
    return *this *= 1.0f / s;
}

TMatrix3 TMatrix3::Transposed() const
{
    TMatrix3 t;
    for (int i = 0; i < 3; ++i) {
        t.rows[i] = Column(i);
    }
    return t;
}

TMatrix3& TMatrix3::Orthogonalise()
{
    return GramSchmidt(*this, false);
}

TMatrix3 TMatrix3::Orthogonalised() const
{
    return TMatrix3(*this).Orthogonalise();
}

TMatrix3& TMatrix3::Orthonormalise()
{
    return GramSchmidt(*this, true);
}

TMatrix3 TMatrix3::Orthonormalised() const
{
    return TMatrix3(*this).Orthonormalise();
}

void TMatrix3::Multiply(TMatrix3& out, const TMatrix3& a, const TMatrix3& b)
{
    // Each row of b transformed by a, into a scratch matrix: out may be a or b.
    TMatrix3 product;
    for (int i = 0; i < 3; ++i) {
        // Row i of b x a is row i of b taken through a, so a vector transformed by the result goes
        // through b first and then a.
        product.rows[i] = b.rows[i].Transformed(a);
    }
    out = product;
}

bool operator==(const TMatrix3& a, const TMatrix3& b)
{
    return a.rows[0] == b.rows[0] && a.rows[1] == b.rows[1] && a.rows[2] == b.rows[2];
}

bool operator!=(const TMatrix3& a, const TMatrix3& b)
{
    return !(a == b);
}

}  // namespace gd
