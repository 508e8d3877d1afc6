#pragma once
// The matrix module (engine plug-in 0x402): 4x3 affine transforms with cached property flags,
// the combine operations shared by every transforming call, and the replaceable multiply kernel.

#include <cstdint>

#include "engine/core/vector.h"

namespace ox {

// Four rows of four 32-bit words so that vectorised kernels can load a row at once; the fourth
// word of each row carries no arithmetic meaning.
struct Matrix {
    Vector3 right;
    std::uint32_t flags;
    Vector3 up;
    std::uint32_t spare1;
    Vector3 at;
    std::uint32_t spare2;
    Vector3 pos;
    std::uint32_t spare3;
};

constexpr std::uint32_t kMatrixFlagNormalised = 0x1;
constexpr std::uint32_t kMatrixFlagOrthogonal = 0x2;
constexpr std::uint32_t kMatrixFlagOrthonormal = 0x3;
constexpr std::uint32_t kMatrixFlagIdentity = 0x20000;
constexpr std::uint32_t kMatrixFlagsTypeMask = 0x20003;

// How a new transform joins the one a matrix (or quaternion) already holds.
enum CombineOperation : std::int32_t {
    kCombineReplace = 0,
    kCombinePreConcat = 1,   // the new transform applies first: m = new x m
    kCombinePostConcat = 2,  // the new transform applies after: m = m x new
};

struct MatrixTolerances {
    float normal;
    float orthogonal;
    float identity;
};

// Writes out = a x b (a applied first); touches only the twelve x, y, z values.
using MatrixMultiplyKernel = void (*)(Matrix* out, const Matrix* a, const Matrix* b);

void MatrixMultiplyPlain(Matrix* out, const Matrix* a, const Matrix* b);

void* MatrixModuleOpen(void* instance, std::int32_t offset, std::int32_t size);
void* MatrixModuleClose(void* instance, std::int32_t offset, std::int32_t size);
std::int32_t MatrixSetFreeListParams(std::int32_t entriesPerBlock, std::int32_t blocksToReserve);

Matrix* MatrixCreate();
std::int32_t MatrixDestroy(Matrix* matrix);
std::int32_t MatrixSetMultiplyKernel(MatrixMultiplyKernel kernel);
std::int32_t MatrixSetOptimizations(std::uint32_t flags);
std::int32_t MatrixGetTolerances(MatrixTolerances* tolerances);
std::int32_t MatrixSetTolerances(const MatrixTolerances* tolerances);

Matrix* MatrixUpdateFlags(Matrix* matrix, const MatrixTolerances* tolerances);
Matrix* MatrixClearFlags(Matrix* matrix);
float MatrixNormalError(const Matrix* matrix);
float MatrixOrthogonalError(const Matrix* matrix);
float MatrixIdentityError(const Matrix* matrix);
float MatrixDeterminant(const Matrix* matrix);

Matrix* MatrixMultiply(Matrix* out, const Matrix* a, const Matrix* b);
Matrix* MatrixInvert(Matrix* out, const Matrix* in);
Matrix* MatrixInvertGeneral(Matrix* out, const Matrix* in);
Matrix* MatrixOrthoNormalize(Matrix* out, const Matrix* in);

Matrix* MatrixRotate(Matrix* matrix, const Vector3* axis, float degrees, std::int32_t combine);
Matrix* MatrixRotateCosSin(Matrix* matrix, const Vector3* unitAxis, float oneMinusCos, float sine,
                           std::int32_t combine);
Matrix* MatrixScale(Matrix* matrix, const Vector3* scale, std::int32_t combine);
Matrix* MatrixTranslate(Matrix* matrix, const Vector3* translation, std::int32_t combine);
Matrix* MatrixTransform(Matrix* matrix, const Matrix* other, std::int32_t combine);
const Matrix* MatrixQueryRotation(const Matrix* matrix, Vector3* unitAxis, float* degrees, Vector3* pointOnAxis);

}  // namespace ox
