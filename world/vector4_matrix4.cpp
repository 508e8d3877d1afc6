/*
 * Does the arithmetic behind four-component row vectors and 4 x 4 matrices. The compound operators
 * pass a lambda to one of two small templates, which apply it entry by entry and write into the
 * left operand. Affine matrices start from the identity, take a 3 x 3 part in their upper rows and
 * receive the translation in the fourth. The transform, the product and the inverse finish their
 * result in a local before assigning it, so they can work in place. No state is kept between
 * calls, and comparisons are exact, with no tolerance.
 */
#include "world/vector4_matrix4.h"

#include <cmath>

namespace gd {

namespace {

// a[i] := op(a[i], b[i]) for the four components.
template <typename Op> TVector4& ForEachComponent(TVector4& a, const TVector4& b, Op op)
{
    // Each step reads and writes index i alone, so a and b may be the same object, as in v *= v.
    for (int i = 0; i < 4; ++i) {
        a[i] = op(a[i], b[i]);
    }
    return a;
}

// a[i][j] := op(a[i][j], b[i][j]) for the sixteen entries.
template <typename Op> TMatrix4& ForEachEntry(TMatrix4& a, const TMatrix4& b, Op op)
{
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            a.m[i][j] = op(a.m[i][j], b.m[i][j]);
        }
    }
    return a;
}

TVector4 All(float s)
{
    return TVector4(s, s, s, s);
}

}  // namespace

void TVector4::Transform(TVector4& out, const TVector4& v, const TMatrix4& matrix)
{
    const float(&m)[4][4] = matrix.m;
    // Computed into a copy first: out may be v.
    const TVector4 result(v.x * m[0][0] + v.y * m[1][0] + v.z * m[2][0] + v.w * m[3][0],
                          v.x * m[0][1] + v.y * m[1][1] + v.z * m[2][1] + v.w * m[3][1],
                          v.x * m[0][2] + v.y * m[1][2] + v.z * m[2][2] + v.w * m[3][2],
                          v.x * m[0][3] + v.y * m[1][3] + v.z * m[2][3] + v.w * m[3][3]);
    out = result;
}

TVector4 TVector4::Transformed(const TMatrix4& m) const
{
    TVector4 out;
    Transform(out, *this, m);
    return out;
}

TVector4& TVector4::operator+=(const TVector4& v)
{
    return ForEachComponent(*this, v, [](float a, float b) { return a + b; });
}

TVector4& TVector4::operator-=(const TVector4& v)
{
    return ForEachComponent(*this, v, [](float a, float b) { return a - b; });
}

TVector4& TVector4::operator*=(const TVector4& v)
{
    return ForEachComponent(*this, v, [](float a, float b) { return a * b; });
}

TVector4& TVector4::operator/=(const TVector4& v)
{
    return ForEachComponent(*this, v, [](float a, float b) { return a / b; });
}

TVector4& TVector4::operator+=(float s)
{
    // The scalar reaches w as well: (1, 2, 3, 1) += 1 gives (2, 3, 4, 2).
    return *this += All(s);
}

TVector4& TVector4::operator-=(float s)
{
    return *this -= All(s);
}

TVector4& TVector4::operator*=(float s)
{
    return *this *= All(s);
}

TVector4& TVector4::operator/=(float s)
{
    // One division serves four multiplications, so the last bit can differ from dividing each
    // component. With s = 0 the factor is infinite, and components that are 0 become NaN.
    return *this *= 1.0f / s;
}

float TVector4::Length() const
{
    return std::sqrt(Dot(*this));
}

TVector4& TVector4::Normalise()
{
    // The length counts w too: (3, 4, 0, 0) has length 5 and becomes about (0.6, 0.8, 0, 0). A
    // zero vector has no direction: 0 times infinity leaves NaN in its components, so callers must
    // rule it out first.
    return *this *= 1.0f / std::sqrt(Dot(*this));
}

TVector4 TVector4::Normalised() const
{
    return TVector4(*this).Normalise();
}

bool operator==(const TVector4& a, const TVector4& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

bool operator!=(const TVector4& a, const TVector4& b)
{
    return !(a == b);
}

TMatrix4::TMatrix4()
    : m{{1.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}}
{
}

// Delegating to the identity first supplies the fourth row (0, 0, 0, 1). The three rows written
// after it carry a w of 0, which keeps the fourth column that of an affine matrix.
TMatrix4::TMatrix4(const TMatrix3& upper) : TMatrix4()
{
    for (int i = 0; i < 3; ++i) {
        SetRow(i, TVector4(upper[i]));
    }
}

void TMatrix4::SetRow(int row, const TVector4& v)
{
    m[row][0] = v.x;
    m[row][1] = v.y;
    m[row][2] = v.z;
    m[row][3] = v.w;
}

void TMatrix4::SetRow(int row, const Vec3& v)
{
    m[row][0] = v.x;
    m[row][1] = v.y;
    m[row][2] = v.z;
}

TMatrix4& TMatrix4::Fill(float value)
{
    for (int i = 0; i < 4; ++i) {
        SetRow(i, All(value));
    }
    return *this;
}

TMatrix4& TMatrix4::SetIdentity()
{
    *this = TMatrix4();
    return *this;
}

bool TMatrix4::IsIdentity() const
{
    // Exact, so a product that rounds to 0.9999999 on the diagonal is not the identity, while an
    // entry of -0 still passes.
    return *this == TMatrix4();
}

TMatrix4 TMatrix4::Translation(const TVector3& t)
{
    return RotationTranslation(TMatrix3(), t);
}

TMatrix4 TMatrix4::RotationTranslation(const TMatrix3& rotation, const TVector3& t)
{
    TMatrix4 matrix(rotation);
    // The w of 1 keeps the matrix affine. With no rotation and t = (10, 0, 0), the point (1, 2, 3,
    // 1) goes to (11, 2, 3, 1), while a direction with w = 0 is not moved.
    matrix.SetRow(3, TVector4(t.x, t.y, t.z, 1.0f));
    return matrix;
}

TMatrix4 TMatrix4::ScaleRotationTranslation(const TVector3& scale, const TMatrix3& rotation, const TVector3& t)
{
    // The translation is written in after the 3 x 3 product, so t itself is neither scaled nor
    // turned.
    return RotationTranslation(TMatrix3::Scale(scale) * rotation, t);
}

TMatrix4 TMatrix4::operator-() const
{
    return *this * -1.0f;
}

TMatrix4& TMatrix4::operator+=(const TMatrix4& other)
{
    return ForEachEntry(*this, other, [](float a, float b) { return a + b; });
}

TMatrix4& TMatrix4::operator-=(const TMatrix4& other)
{
    return ForEachEntry(*this, other, [](float a, float b) { return a - b; });
}

TMatrix4& TMatrix4::operator*=(float s)
{
    // The matrix stands in as its own second operand, which the lambda ignores.
    return ForEachEntry(*this, *this, [s](float a, float) { return a * s; });
}

TMatrix4& TMatrix4::operator/=(float s)
{
    return *this *= 1.0f / s;
}

TMatrix4 TMatrix4::Transposed() const
{
    TMatrix4 t;
    for (int i = 0; i < 4; ++i) {
        t.SetRow(i, Column(i));
    }
    return t;
}

float TMatrix4::Minor3(int row, int column) const
{
    // The three rows and columns left, in order.
    int r[3];
    int c[3];
    // Row 1 leaves r = {0, 2, 3}. Both arguments must lie in 0 to 3: otherwise nothing is skipped
    // and a fourth index is written past the end of the array.
    for (int i = 0, nr = 0, nc = 0; i < 4; ++i) {
        if (i != row) {
            r[nr++] = i;
        }
        if (i != column) {
            c[nc++] = i;
        }
    }
    TMatrix3 left;
    for (int i = 0; i < 3; ++i) {
        left[i] = TVector3(m[r[i]][c[0]], m[r[i]][c[1]], m[r[i]][c[2]]);
    }
    // The triple product of the three rows is their determinant.
    return left[0].Dot(left[1].Cross(left[2]));
}

float TMatrix4::Determinant() const
{
    float determinant = 0.0f;
    for (int j = 0; j < 4; ++j) {
        // Expands along the first row with alternating signs. For the diagonal 2, 3, 4, 5 only j =
        // 0 counts: 2 x 60 = 120.
        determinant += (j % 2 == 0 ? 1.0f : -1.0f) * m[0][j] * Minor3(0, j);
    }
    return determinant;
}

bool TMatrix4::Inverse(TMatrix4& out, const TMatrix4& matrix)
{
    const float(&a)[4][4] = matrix.m;
    // 2 x 2 minors of the upper two rows (s) and of the lower two (c).
    const float s0 = a[0][0] * a[1][1] - a[1][0] * a[0][1];
    const float s1 = a[0][0] * a[1][2] - a[1][0] * a[0][2];
    const float s2 = a[0][0] * a[1][3] - a[1][0] * a[0][3];
    const float s3 = a[0][1] * a[1][2] - a[1][1] * a[0][2];
    const float s4 = a[0][1] * a[1][3] - a[1][1] * a[0][3];
    const float s5 = a[0][2] * a[1][3] - a[1][2] * a[0][3];
    const float c5 = a[2][2] * a[3][3] - a[3][2] * a[2][3];
    const float c4 = a[2][1] * a[3][3] - a[3][1] * a[2][3];
    const float c3 = a[2][1] * a[3][2] - a[3][1] * a[2][2];
    const float c2 = a[2][0] * a[3][3] - a[3][0] * a[2][3];
    const float c1 = a[2][0] * a[3][2] - a[3][0] * a[2][2];
    const float c0 = a[2][0] * a[3][1] - a[3][0] * a[2][1];
    // Each upper minor is paired with the lower minor of the other two columns. For the diagonal
    // 2, 3, 4, 5, s0 = 6 and c5 = 20 give 120, and the other pairs are 0.
    const float determinant = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
    // Only an exact 0 counts as singular, so a nearly singular matrix is still inverted. An
    // overflowed or NaN determinant is refused as well.
    if (determinant == 0.0f || !std::isfinite(determinant)) {
        return false;
    }
    TMatrix4 inverse;
    // These rows hold the transposed cofactors, not yet divided: the first two columns use the
    // lower minors, the last two the upper ones. For the diagonal 2, 3, 4, 5 the first entry is 3
    // x 20 = 60, and 60 / 120 = 0.5.
    inverse.SetRow(0,
                   TVector4(a[1][1] * c5 - a[1][2] * c4 + a[1][3] * c3, -a[0][1] * c5 + a[0][2] * c4 - a[0][3] * c3,
                            a[3][1] * s5 - a[3][2] * s4 + a[3][3] * s3, -a[2][1] * s5 + a[2][2] * s4 - a[2][3] * s3));
    inverse.SetRow(1,
                   TVector4(-a[1][0] * c5 + a[1][2] * c2 - a[1][3] * c1, a[0][0] * c5 - a[0][2] * c2 + a[0][3] * c1,
                            -a[3][0] * s5 + a[3][2] * s2 - a[3][3] * s1, a[2][0] * s5 - a[2][2] * s2 + a[2][3] * s1));
    inverse.SetRow(2,
                   TVector4(a[1][0] * c4 - a[1][1] * c2 + a[1][3] * c0, -a[0][0] * c4 + a[0][1] * c2 - a[0][3] * c0,
                            a[3][0] * s4 - a[3][1] * s2 + a[3][3] * s0, -a[2][0] * s4 + a[2][1] * s2 - a[2][3] * s0));
    inverse.SetRow(3,
                   TVector4(-a[1][0] * c3 + a[1][1] * c1 - a[1][2] * c0, a[0][0] * c3 - a[0][1] * c1 + a[0][2] * c0,
                            -a[3][0] * s3 + a[3][1] * s1 - a[3][2] * s0, a[2][0] * s3 - a[2][1] * s1 + a[2][2] * s0));
    // The first write to out, which lets Invert pass the same matrix as source and target.
    out = inverse / determinant;
    return true;
}

void TMatrix4::Multiply(TMatrix4& out, const TMatrix4& a, const TMatrix4& b)
{
    // Accumulated into a scratch matrix: out may be a or b.
    TMatrix4 product;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) {
                // The second operand stands on the left, so a vector put through the result meets
                // b first and then a. Swapping the arguments changes the result wherever the two
                // don't commute.
                sum += b.m[i][k] * a.m[k][j];
            }
            product.m[i][j] = sum;
        }
    }
    out = product;
}

bool operator==(const TMatrix4& a, const TMatrix4& b)
{
    for (int i = 0; i < 4; ++i) {
        // NaN compares unequal to itself, so a matrix holding one does not even equal itself.
        if (a.Row(i) != b.Row(i)) {
            return false;
        }
    }
    return true;
}

bool operator!=(const TMatrix4& a, const TMatrix4& b)
{
    return !(a == b);
}

}  // namespace gd
