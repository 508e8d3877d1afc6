/*
 * Creates matrices from a free list and multiplies, inverts and orthonormalises them, treating row
 * vectors as multiplied from the left. Each matrix carries flags describing its contents, and
 * multiplication and inversion choose shortcuts from those flags without looking at the elements.
 * Code that edits elements directly must therefore call MatrixUpdateFlags or MatrixClearFlags
 * before the next operation. The multiply kernel, tolerances and enabled shortcuts live in the
 * engine instance, so MatrixModuleOpen must succeed before they are used.
 */
#include "engine/core/matrix.h"

#include <cmath>
#include <cstring>

#include "engine/core/engine_instance.h"
#include "engine/core/free_list.h"
#include "engine/core/matrix_module.h"
#include "engine/core/vector_math.h"

namespace ox {

namespace {

constexpr MemoryHint kHintMatrixList = 0x4000D;
constexpr MemoryHint kHintMatrix = 0x3000D;
// Rows of four floats are loaded at once by vectorised kernels.
constexpr std::uint32_t kMatrixAlignment = 16;
// Compared with sums of squared errors, not with lengths. A single row of length 1.04 gives
// (1.0816 - 1)^2, about 0.0067, and passes; one of length 1.05 gives about 0.0105 and fails.
constexpr float kDefaultTolerance = 0.01f;

// Is -1 while the module is closed; otherwise the place of its data in the engine instance.
std::int32_t moduleOffset = -1;
std::int32_t entriesPerBlock = 256;
std::int32_t blocksToReserve = 1;
FreeList matrixList;

// Both the starting value of new matrices and the reference for MatrixIdentityError. A 32-bit word
// follows each three-float row, the first holding the flags, which fills rows out to four words.
const Matrix kIdentity = {{1.0f, 0.0f, 0.0f}, kMatrixFlagIdentity | kMatrixFlagOrthonormal,
                          {0.0f, 1.0f, 0.0f}, 0,
                          {0.0f, 0.0f, 1.0f}, 0,
                          {0.0f, 0.0f, 0.0f}, 0};

float Square(float value)
{
    return value * value;
}

// Uses the squared length, which avoids a square root; the error is zero exactly when that squared
// length is one.
float NormalErrorOfRow(const Vector3& row)
{
    return Square(Vector3Dot(row, row) - 1.0f);
}

float IdentityErrorOfRow(const Vector3& row, const Vector3& identityRow)
{
    const Vector3 difference = Vector3Difference(row, identityRow);
    return Vector3Dot(difference, difference);
}

// Applies the three rotation rows only. Positions need b->pos added separately, as
// MatrixMultiplyPlain does.
Vector3 TimesRotation(const Vector3& v, const Matrix& m)
{
    return Vector3Sum(Vector3Sum(Vector3Scaled(m.right, v.x), Vector3Scaled(m.up, v.y)), Vector3Scaled(m.at, v.z));
}

// Tests the bit pattern, so only +0 matches; -0 has its sign bit set and does not.
bool BitsAreZero(float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits == 0;
}

// Rows by index: 0 right, 1 up, 2 at. An orthonormalisation keeps two rows taken in cyclic order
// (up, at), (at, right) or (right, up) and rebuilds the third; this is the first kept row.
constexpr int kRight = 0;
constexpr int kUp = 1;
constexpr int kAt = 2;

int FirstKeptRow(const Vector3 rows[3], const float inverseLengths[3])
{
    // A row whose inverse length is not above zero, NaN included, has no usable direction, so the
    // other two are kept. The negated comparison is what catches NaN.
    if (!(inverseLengths[kRight] > 0.0f)) {
        return kUp;
    }
    if (!(inverseLengths[kUp] > 0.0f)) {
        return kAt;
    }
    if (!(inverseLengths[kAt] > 0.0f)) {
        return kRight;
    }
    // Otherwise the pair closest to perpendicular wins, as it changes least. With up·at 0.5,
    // at·right 0.1 and up·right 0.3, the result is kAt: at and right are kept and up is rebuilt.
    const float upAt = std::fabs(Vector3Dot(rows[kUp], rows[kAt]));
    const float atRight = std::fabs(Vector3Dot(rows[kAt], rows[kRight]));
    const float upRight = std::fabs(Vector3Dot(rows[kUp], rows[kRight]));
    if (upAt < atRight) {
        return upAt < upRight ? kUp : kRight;
    }
    return upRight > atRight ? kAt : kRight;
}

}  // namespace

// The result is used without a null test throughout, so the module must be open.
MatrixModule* MatrixModuleData()
{
    return static_cast<MatrixModule*>(EnginePluginData(moduleOffset));
}

// Needs both the module's permission and the matrix's own flag. A stale identity flag would make
// callers ignore the real elements.
bool MatrixIsTrustedIdentity(const Matrix* matrix)
{
    return (MatrixModuleData()->optimizations & kMatrixFlagIdentity) && (matrix->flags & kMatrixFlagIdentity);
}

// Each row of a is read before the same row of out is written, so out may be a. It must not be b,
// whose rows are needed again after the first write.
void MatrixMultiplyPlain(Matrix* out, const Matrix* a, const Matrix* b)
{
    out->right = TimesRotation(a->right, *b);
    out->up = TimesRotation(a->up, *b);
    out->at = TimesRotation(a->at, *b);
    out->pos = Vector3Sum(TimesRotation(a->pos, *b), b->pos);
}

void* MatrixModuleOpen(void* instance, std::int32_t offset, std::int32_t)
{
    // Must be set before the module data is written below, since MatrixModuleData looks it up; a
    // failed list creation puts -1 back.
    moduleOffset = offset;
    if (!FreeListCreateFull(sizeof(Matrix), static_cast<std::uint32_t>(entriesPerBlock), kMatrixAlignment,
                            static_cast<std::uint32_t>(blocksToReserve), &matrixList, kHintMatrixList)) {
        moduleOffset = -1;
        return nullptr;
    }
    *MatrixModuleData() = MatrixModule{&matrixList,
                                       kMatrixFlagIdentity,
                                       MatrixMultiplyPlain,
                                       {kDefaultTolerance, kDefaultTolerance, kDefaultTolerance}};
    return instance;
}

void* MatrixModuleClose(void* instance, std::int32_t, std::int32_t)
{
    // The list is reached through the module data, so the offset is reset last.
    FreeListDestroy(MatrixModuleData()->matrices);
    MatrixModuleData()->matrices = nullptr;
    moduleOffset = -1;
    return instance;
}

// Only stores the values; they take effect at the next MatrixModuleOpen, not on a list that
// already exists.
std::int32_t MatrixSetFreeListParams(std::int32_t entries, std::int32_t blocks)
{
    entriesPerBlock = entries;
    blocksToReserve = blocks;
    return 1;
}

Matrix* MatrixCreate()
{
    Matrix* matrix = static_cast<Matrix*>(FreeListAlloc(MatrixModuleData()->matrices, kHintMatrix));
    if (matrix) {
        *matrix = kIdentity;
    }
    return matrix;
}

std::int32_t MatrixDestroy(Matrix* matrix)
{
    FreeListFree(MatrixModuleData()->matrices, matrix);
    return 1;
}

// Null restores the plain kernel. A kernel fills in the elements only, as MatrixMultiply sets the
// flags itself after the call.
std::int32_t MatrixSetMultiplyKernel(MatrixMultiplyKernel kernel)
{
    MatrixModuleData()->multiply = kernel ? kernel : MatrixMultiplyPlain;
    return 1;
}

// Replaces the whole mask. Without kMatrixFlagIdentity, flagged identities go through the ordinary
// arithmetic in MatrixMultiply and MatrixInvert.
std::int32_t MatrixSetOptimizations(std::uint32_t flags)
{
    MatrixModuleData()->optimizations = flags;
    return 1;
}

std::int32_t MatrixGetTolerances(MatrixTolerances* tolerances)
{
    *tolerances = MatrixModuleData()->tolerances;
    return 1;
}

std::int32_t MatrixSetTolerances(const MatrixTolerances* tolerances)
{
    MatrixModuleData()->tolerances = *tolerances;
    return 1;
}

float MatrixNormalError(const Matrix* matrix)
{
    return NormalErrorOfRow(matrix->right) + NormalErrorOfRow(matrix->up) + NormalErrorOfRow(matrix->at);
}

float MatrixOrthogonalError(const Matrix* matrix)
{
    return Square(Vector3Dot(matrix->right, matrix->up)) + Square(Vector3Dot(matrix->right, matrix->at)) +
           Square(Vector3Dot(matrix->up, matrix->at));
}

// Includes the position row, so a pure translation is not an identity: a shift of 0.2 adds 0.04,
// above the default limit.
float MatrixIdentityError(const Matrix* matrix)
{
    return IdentityErrorOfRow(matrix->right, kIdentity.right) + IdentityErrorOfRow(matrix->up, kIdentity.up) +
           IdentityErrorOfRow(matrix->at, kIdentity.at) + IdentityErrorOfRow(matrix->pos, kIdentity.pos);
}

float MatrixDeterminant(const Matrix* matrix)
{
    return Vector3Dot(matrix->right, Vector3Cross(matrix->up, matrix->at));
}

// A NaN error fails every comparison and so clears its bit.
Matrix* MatrixUpdateFlags(Matrix* matrix, const MatrixTolerances* tolerances)
{
    // Null tolerances select the module's own.
    const MatrixTolerances& limits = tolerances ? *tolerances : MatrixModuleData()->tolerances;
    const bool normalised = MatrixNormalError(matrix) <= limits.normal;
    const bool orthogonal = MatrixOrthogonalError(matrix) <= limits.orthogonal;
    // Identity also requires the two other tests to pass, so the flag is not set on a matrix that
    // lacks either of them.
    const bool identity = normalised && orthogonal && MatrixIdentityError(matrix) <= limits.identity;
    matrix->flags = (matrix->flags & ~kMatrixFlagsTypeMask) | (normalised ? kMatrixFlagNormalised : 0) |
                    (orthogonal ? kMatrixFlagOrthogonal : 0) | (identity ? kMatrixFlagIdentity : 0);
    return matrix;
}

// Drops all claims about the contents, so multiplication and inversion take their general paths
// until flags are set again.
Matrix* MatrixClearFlags(Matrix* matrix)
{
    matrix->flags &= ~kMatrixFlagsTypeMask;
    return matrix;
}

Matrix* MatrixMultiply(Matrix* out, const Matrix* a, const Matrix* b)
{
    if (MatrixIsTrustedIdentity(a)) {
        *out = *b;
    } else if (MatrixIsTrustedIdentity(b)) {
        *out = *a;
    } else {
        // Taken before the kernel runs, because out may be one of the operands. A bit survives
        // only if both operands have it.
        const std::uint32_t flags = a->flags & b->flags;
        MatrixModuleData()->multiply(out, a, b);
        out->flags = flags;
    }
    return out;
}

Matrix* MatrixInvert(Matrix* out, const Matrix* in)
{
    if (MatrixIsTrustedIdentity(in)) {
        *out = *in;
        return out;
    }
    // Every bit of kMatrixFlagOrthonormal must be set; with just some of them the transpose below
    // would not be the inverse.
    if ((in->flags & kMatrixFlagOrthonormal) != kMatrixFlagOrthonormal) {
        return MatrixInvertGeneral(out, in);
    }
    // The inverse of an orthonormal rotation is its transpose. Out must differ from in, since in's
    // rows are read again after out->right is written. With up (-1, 0, 0), a position of (5, 0, 0)
    // contributes 5 to the new y.
    out->right = Vector3{in->right.x, in->up.x, in->at.x};
    out->up = Vector3{in->right.y, in->up.y, in->at.y};
    out->at = Vector3{in->right.z, in->up.z, in->at.z};
    out->pos = Vector3{-Vector3Dot(in->pos, in->right), -Vector3Dot(in->pos, in->up), -Vector3Dot(in->pos, in->at)};
    out->flags = kMatrixFlagOrthonormal;
    return out;
}

// The adjugate scaled by the inverse determinant; a determinant of +0 leaves the adjugate unscaled.
Matrix* MatrixInvertGeneral(Matrix* out, const Matrix* in)
{
    // All three cross products are taken before out is written, so this function, unlike the
    // transpose path, also works in place.
    const Vector3 upAt = Vector3Cross(in->up, in->at);
    const Vector3 atRight = Vector3Cross(in->at, in->right);
    const Vector3 rightUp = Vector3Cross(in->right, in->up);
    // Expands the determinant along the x column, reusing the cross products. Rows of a uniform
    // scale by 2 give 2 * 4 = 8, and 4 / 8 leaves 0.5 on the diagonal.
    const float determinant = in->right.x * upAt.x + in->up.x * atRight.x + in->at.x * rightUp.x;
    const float scale = BitsAreZero(determinant) ? 1.0f : 1.0f / determinant;
    out->right = Vector3Scaled(Vector3{upAt.x, atRight.x, rightUp.x}, scale);
    out->up = Vector3Scaled(Vector3{upAt.y, atRight.y, rightUp.y}, scale);
    out->at = Vector3Scaled(Vector3{upAt.z, atRight.z, rightUp.z}, scale);
    // Needs the finished inverse rows in out, so it comes after them: the old position is carried
    // through the inverse and negated.
    out->pos = Vector3Scaled(TimesRotation(in->pos, *out), -1.0f);
    out->flags = 0;
    return out;
}

Matrix* MatrixOrthoNormalize(Matrix* out, const Matrix* in)
{
    // Working on copies lets out and in be the same matrix.
    Vector3 rows[3] = {in->right, in->up, in->at};
    float inverseLengths[3];
    for (int i = 0; i < 3; ++i) {
        inverseLengths[i] = Vector3NormalizeFast(&rows[i], &rows[i]);
    }
    const int keptFirst = FirstKeptRow(rows, inverseLengths);
    // Cyclic order keeps the cross products' signs right: keeping up and at rebuilds right as up ×
    // at.
    const int keptSecond = (keptFirst + 1) % 3;
    const int rebuilt = (keptFirst + 2) % 3;
    rows[rebuilt] = Vector3NormalizedFast(Vector3Cross(rows[keptFirst], rows[keptSecond]));
    // The second kept row may still lean towards the first, so it is recomputed from the other
    // two. Only the first kept row retains its direction exactly.
    rows[keptSecond] = Vector3NormalizedFast(Vector3Cross(rows[rebuilt], rows[keptFirst]));
    out->right = rows[kRight];
    out->up = rows[kUp];
    out->at = rows[kAt];
    out->pos = in->pos;
    out->flags = (out->flags & ~kMatrixFlagIdentity) | kMatrixFlagOrthonormal;
    return out;
}

}  // namespace ox
