// The transforming calls that combine a new transform with a matrix: rotation, scale, translation
// and a whole matrix, and the rotation query.

#include <cmath>
#include <initializer_list>

#include "engine/core/error.h"
#include "engine/core/matrix.h"
#include "engine/core/matrix_module.h"
#include "engine/core/vector_math.h"

namespace ox {

namespace {

constexpr float kRadiansPerDegree = 0.017453292f;
constexpr float kDegreesPerRadian = 57.29578f;
constexpr float kHalfTurnAxisLimit = 0.01f;

// The callers test this before they write anything, so an unknown combine value leaves the matrix
// as it was.
bool CombineIsValid(std::int32_t combine)
{
    if (combine == kCombineReplace || combine == kCombinePreConcat || combine == kCombinePostConcat) {
        return true;
    }
    ErrorReport(kPluginIdCore, ErrorMakeCode(kErrorInvalidValue, "Invalid combination type"));
    return false;
}

// matrix = other x matrix (pre) or matrix x other (post), with the identity shortcuts. The multiply
// writes only the rows and flags: the product starts as the matrix, so that its spare words stay.
void Concatenate(Matrix* matrix, const Matrix* other, std::int32_t combine)
{
    // A separate result keeps both operands readable while the product is being written.
    Matrix product = *matrix;
    if (combine == kCombinePreConcat) {
        MatrixMultiply(&product, other, matrix);
    } else {
        MatrixMultiply(&product, matrix, other);
    }
    *matrix = product;
}

// The axis of a half turn, from the largest diagonal element, where the antisymmetric part
// vanishes.
Vector3 HalfTurnAxis(const Matrix& m)
{
    // A half turn about the unit axis (x, y, z) is 2 a·a - I, so this vector equals 4x (x, y, z).
    // Starting from the largest diagonal element keeps the factor in front well away from zero.
    // For a half turn about z the diagonal is (-1, -1, 1), and the last case gives (0, 0, 4),
    // normalised to (0, 0, 1).
    if (m.right.x > m.up.y && m.right.x > m.at.z) {
        return Vector3NormalizedFast(Vector3{(m.right.x + 1.0f) * 2.0f, m.up.x + m.right.y, m.at.x + m.right.z});
    }
    if (m.up.y > m.at.z) {
        return Vector3NormalizedFast(Vector3{m.up.x + m.right.y, (m.up.y + 1.0f) * 2.0f, m.at.y + m.up.z});
    }
    return Vector3NormalizedFast(Vector3{m.at.x + m.right.z, m.at.y + m.up.z, (m.at.z + 1.0f) * 2.0f});
}

// The point c on the axis solves c (I - R) = pos. I - R is singular (the axis is its null space),
// so its plain inverse gives no point; adding the axis' outer product makes it invertible and the
// solution then lies on the axis line.
Vector3 PointOnAxis(const Matrix& m, const Vector3& axis)
{
    // Flags start at zero because the sum built here is no rotation and must not claim to be one.
    // For a half turn about z with pos (2, 0, 0) the rows become diag(2, 2, 1), and the result is
    // (1, 0, 0), which the transform leaves in place.
    Matrix complement{};
    complement.right = Vector3Sum(Vector3Difference(Vector3{1.0f, 0.0f, 0.0f}, m.right), Vector3Scaled(axis, axis.x));
    complement.up = Vector3Sum(Vector3Difference(Vector3{0.0f, 1.0f, 0.0f}, m.up), Vector3Scaled(axis, axis.y));
    complement.at = Vector3Sum(Vector3Difference(Vector3{0.0f, 0.0f, 1.0f}, m.at), Vector3Scaled(axis, axis.z));
    Matrix inverse;
    MatrixInvertGeneral(&inverse, &complement);
    return Vector3Sum(Vector3Sum(Vector3Scaled(inverse.right, m.pos.x), Vector3Scaled(inverse.up, m.pos.y)),
                      Vector3Scaled(inverse.at, m.pos.z));
}

}  // namespace

// Builds the rows by the axis-angle formula. The axis must have unit length: the result is flagged
// orthonormal without a check. For a quarter turn about z, oneMinusCos and sine are both 1, which
// gives right (0, 1, 0), up (-1, 0, 0) and at (0, 0, 1).
Matrix* MatrixRotateCosSin(Matrix* matrix, const Vector3* unitAxis, float oneMinusCos, float sine, std::int32_t combine)
{
    if (!CombineIsValid(combine)) {
        return nullptr;
    }
    const float x = unitAxis->x;
    const float y = unitAxis->y;
    const float z = unitAxis->z;
    const float k = oneMinusCos;
    const float s = sine;
    const Matrix rotation = {{1.0f - k * (1.0f - x * x), k * x * y + s * z, k * x * z - s * y},
                             kMatrixFlagOrthonormal,
                             {k * x * y - s * z, 1.0f - k * (1.0f - y * y), k * y * z + s * x},
                             0,
                             {k * x * z + s * y, k * y * z - s * x, 1.0f - k * (1.0f - z * z)},
                             0,
                             {0.0f, 0.0f, 0.0f},
                             0};
    if (combine == kCombineReplace) {
        *matrix = rotation;
    } else {
        Concatenate(matrix, &rotation, combine);
    }
    return matrix;
}

Matrix* MatrixRotate(Matrix* matrix, const Vector3* axis, float degrees, std::int32_t combine)
{
    const Vector3 unitAxis = Vector3NormalizedFast(*axis);
    const float radians = degrees * kRadiansPerDegree;
    MatrixRotateCosSin(matrix, &unitAxis, 1.0f - std::cos(radians), std::sin(radians), combine);
    return matrix;
}

Matrix* MatrixScale(Matrix* matrix, const Vector3* scale, std::int32_t combine)
{
    if (!CombineIsValid(combine)) {
        return nullptr;
    }
    switch (combine) {
    case kCombineReplace:
        matrix->right = Vector3{scale->x, 0.0f, 0.0f};
        matrix->up = Vector3{0.0f, scale->y, 0.0f};
        matrix->at = Vector3{0.0f, 0.0f, scale->z};
        matrix->pos = Vector3{0.0f, 0.0f, 0.0f};
        break;
    // Scaling first stretches the basis rows and leaves pos alone; scaling last multiplies the
    // columns and so moves pos too. With a scale of 2 and pos (1, 0, 0), pre keeps pos and post
    // turns it into (2, 0, 0).
    case kCombinePreConcat:
        matrix->right = Vector3Scaled(matrix->right, scale->x);
        matrix->up = Vector3Scaled(matrix->up, scale->y);
        matrix->at = Vector3Scaled(matrix->at, scale->z);
        break;
    default:
        for (Vector3* row : {&matrix->right, &matrix->up, &matrix->at, &matrix->pos}) {
            *row = Vector3{row->x * scale->x, row->y * scale->y, row->z * scale->z};
        }
        break;
    }
    // Cleared for any scale, even one of 1, since the factors are not examined. Flag bits outside
    // the type mask survive.
    matrix->flags &= ~kMatrixFlagsTypeMask;
    return matrix;
}

Matrix* MatrixTranslate(Matrix* matrix, const Vector3* translation, std::int32_t combine)
{
    if (!CombineIsValid(combine)) {
        return nullptr;
    }
    switch (combine) {
    case kCombineReplace:
        matrix->right = Vector3{1.0f, 0.0f, 0.0f};
        matrix->up = Vector3{0.0f, 1.0f, 0.0f};
        matrix->at = Vector3{0.0f, 0.0f, 1.0f};
        matrix->pos = *translation;
        matrix->flags |= kMatrixFlagOrthonormal;
        break;
    // A translation applied first passes through the existing basis. If right is (0, 1, 0),
    // translating by (1, 0, 0) adds (0, 1, 0) to pos here, but (1, 0, 0) in the post case.
    case kCombinePreConcat:
        matrix->pos = Vector3Sum(matrix->pos, Vector3Sum(Vector3Sum(Vector3Scaled(matrix->right, translation->x),
                                                                    Vector3Scaled(matrix->up, translation->y)),
                                                         Vector3Scaled(matrix->at, translation->z)));
        break;
    default:
        matrix->pos = Vector3Sum(matrix->pos, *translation);
        break;
    }
    // The basis is unchanged in the pre and post cases, so the normalised and orthogonal bits
    // still hold; only the identity claim is dropped, even for a zero translation.
    matrix->flags &= ~kMatrixFlagIdentity;
    return matrix;
}

Matrix* MatrixTransform(Matrix* matrix, const Matrix* other, std::int32_t combine)
{
    if (!CombineIsValid(combine)) {
        return nullptr;
    }
    if (combine == kCombineReplace) {
        *matrix = *other;
    } else {
        Concatenate(matrix, other, combine);
    }
    return matrix;
}

const Matrix* MatrixQueryRotation(const Matrix* matrix, Vector3* unitAxis, float* degrees, Vector3* pointOnAxis)
{
    const Matrix& m = *matrix;
    // For a rotation this is 2 cos(angle) and the vector below is 2 sin(angle) times the axis, so
    // atan2 needs no division by 2. A quarter turn about z gives 0 and (0, 0, 2), hence 90
    // degrees. The angle is never negative: a turn of -90 degrees comes back as 90 about the
    // opposite axis.
    const float trace = m.right.x + m.up.y + m.at.z - 1.0f;
    const Vector3 antisymmetric{m.up.z - m.at.y, m.at.x - m.right.z, m.right.y - m.up.x};
    const float length = Vector3Length(&antisymmetric);
    *unitAxis = length > 0.0f ? Vector3Scaled(antisymmetric, 1.0f / length) : Vector3{0.0f, 0.0f, 0.0f};
    *degrees = std::atan2(length, trace) * kDegreesPerRadian;
    // The length also vanishes near a zero turn, but there the trace term is near 2; its sign
    // tells the two cases apart.
    if (length <= kHalfTurnAxisLimit && trace <= 0.0f) {
        *unitAxis = HalfTurnAxis(m);
    }
    *pointOnAxis = PointOnAxis(m, *unitAxis);
    return matrix;
}

}  // namespace ox
