/*
 * Transforms vectors by a matrix and takes lengths and normalises through square root tables, with
 * all state in the module's area of the engine instance. VectorModuleOpen must come first: it
 * records the offset by which Module() finds that area, installs the plain kernels and builds both
 * tables. Length functions hand a sum of squares to the tables; the transform functions without
 * the Plain suffix call whichever kernel is installed. VectorModuleClose frees the tables and
 * drops the offset.
 */
#include "engine/core/vector.h"

#include "engine/core/engine_instance.h"
#include "engine/core/error.h"
#include "engine/core/matrix.h"
#include "engine/core/memory.h"
#include "engine/core/sqrt_table.h"

namespace ox {

namespace {

constexpr MemoryHint kHintTables = 0x40401;

// Stays -1 while the module is not open, so Module() is usable only between a successful open and
// the close.
std::int32_t moduleOffset = -1;

VectorModule* Module()
{
    return static_cast<VectorModule*>(EnginePluginData(moduleOffset));
}

std::uint32_t* AllocateTable()
{
    return static_cast<std::uint32_t*>(MemoryAlloc(kSqrtTableEntries * sizeof(std::uint32_t), kHintTables));
}

// Treats the point as a row vector: x, y and z weigh the right, up and at axes, then pos is added.
// With unit axes and pos (10, 0, 0), (1, 2, 3) becomes (11, 2, 3). The result is complete before a
// caller stores it, so source and destination may coincide.
Vector3 TransformedPoint(const Vector3& p, const Matrix& m)
{
    return Vector3{p.x * m.right.x + p.y * m.up.x + p.z * m.at.x + m.pos.x,
                   p.x * m.right.y + p.y * m.up.y + p.z * m.at.y + m.pos.y,
                   p.x * m.right.z + p.y * m.up.z + p.z * m.at.z + m.pos.z};
}

// Leaves pos out, so a direction is turned and scaled but not moved; the matrix above keeps (1, 2,
// 3) as it is.
Vector3 TransformedVector(const Vector3& v, const Matrix& m)
{
    return Vector3{v.x * m.right.x + v.y * m.up.x + v.z * m.at.x, v.x * m.right.y + v.y * m.up.y + v.z * m.at.y,
                   v.x * m.right.z + v.y * m.up.z + v.z * m.at.z};
}

// Sums are rounded to single precision before the table lookup.
float SumOfSquares(const Vector3& v)
{
    return v.x * v.x + v.y * v.y + v.z * v.z;
}

float SumOfSquares(const Vector2& v)
{
    return v.x * v.x + v.y * v.y;
}

Vector3 Scaled(const Vector3& v, float factor)
{
    return Vector3{v.x * factor, v.y * factor, v.z * factor};
}

Vector2 Scaled(const Vector2& v, float factor)
{
    return Vector2{v.x * factor, v.y * factor};
}

// Length and inverse length come from the same rounded sum; a vector whose length is not positive
// leaves a zero destination (the inverse table gives 0) and records error 25.
template <typename V> float NormalizeWithError(V* out, const V& in)
{
    // Taken before the destination is written, so normalising in place works. For (3, 4) the sum
    // is 25, the length about 5 and the result about (0.6, 0.8).
    const float sum = SumOfSquares(in);
    const float length = VectorSqrt(sum);
    *out = Scaled(in, VectorInverseSqrt(sum));
    if (!(length > 0.0f)) {
        ErrorReport(kPluginIdCore, kErrorZeroLengthVector);
    }
    return length;
}

}  // namespace

void Vector3TransformPointPlain(Vector3* out, const Vector3* in, const Matrix* matrix)
{
    *out = TransformedPoint(*in, *matrix);
}

void Vector3TransformPointsPlain(Vector3* out, const Vector3* in, std::int32_t count, const Matrix* matrix)
{
    for (std::int32_t i = 0; i < count; ++i) {
        out[i] = TransformedPoint(in[i], *matrix);
    }
}

void Vector3TransformVectorPlain(Vector3* out, const Vector3* in, const Matrix* matrix)
{
    *out = TransformedVector(*in, *matrix);
}

void Vector3TransformVectorsPlain(Vector3* out, const Vector3* in, std::int32_t count, const Matrix* matrix)
{
    for (std::int32_t i = 0; i < count; ++i) {
        out[i] = TransformedVector(in[i], *matrix);
    }
}

void* VectorModuleOpen(void* instance, std::int32_t offset, std::int32_t)
{
    moduleOffset = offset;
    VectorModule* module = Module();
    // Needs moduleOffset already set, because the kernels are stored through Module().
    VectorSetTransformKernels(nullptr, nullptr, nullptr, nullptr);
    module->sqrtTable = AllocateTable();
    module->inverseSqrtTable = AllocateTable();
    // One missing table fails the whole open: both pointers are given back and the offset returns
    // to -1.
    if (!module->sqrtTable || !module->inverseSqrtTable) {
        MemoryFree(module->sqrtTable);
        MemoryFree(module->inverseSqrtTable);
        ErrorReport(kPluginIdCore, kErrorOutOfMemory);
        moduleOffset = -1;
        return nullptr;
    }
    SqrtTablesBuild(module->sqrtTable, module->inverseSqrtTable);
    return instance;
}

void* VectorModuleClose(void* instance, std::int32_t, std::int32_t)
{
    VectorModule* module = Module();
    MemoryFree(module->sqrtTable);
    MemoryFree(module->inverseSqrtTable);
    module->sqrtTable = nullptr;
    module->inverseSqrtTable = nullptr;
    // Must come last, since Module() above still depends on the offset.
    moduleOffset = -1;
    return instance;
}

// Writes all four slots on each call, so one custom kernel passed with three nulls puts the other
// three back to the plain versions.
std::int32_t VectorSetTransformKernels(VectorTransformKernel point, VectorTransformArrayKernel points,
                                       VectorTransformKernel vector, VectorTransformArrayKernel vectors)
{
    VectorModule* module = Module();
    module->point = point ? point : Vector3TransformPointPlain;
    module->points = points ? points : Vector3TransformPointsPlain;
    module->vector = vector ? vector : Vector3TransformVectorPlain;
    module->vectors = vectors ? vectors : Vector3TransformVectorsPlain;
    return 1;
}

float VectorSqrt(float value)
{
    return SqrtTableLookup(Module()->sqrtTable, value);
}

float VectorInverseSqrt(float value)
{
    return InverseSqrtTableLookup(Module()->inverseSqrtTable, value);
}

float Vector3Length(const Vector3* vector)
{
    return VectorSqrt(SumOfSquares(*vector));
}

float Vector2Length(const Vector2* vector)
{
    return VectorSqrt(SumOfSquares(*vector));
}

float Vector3Normalize(Vector3* out, const Vector3* in)
{
    return NormalizeWithError(out, *in);
}

float Vector2Normalize(Vector2* out, const Vector2* in)
{
    return NormalizeWithError(out, *in);
}

// Returns the inverse length, not the length, and unlike Vector3Normalize reports no error for a
// zero vector.
float Vector3NormalizeFast(Vector3* out, const Vector3* in)
{
    const float inverse = VectorInverseSqrt(SumOfSquares(*in));
    *out = Scaled(*in, inverse);
    return inverse;
}

Vector3* Vector3TransformPoint(Vector3* out, const Vector3* in, const Matrix* matrix)
{
    Module()->point(out, in, matrix);
    return out;
}

Vector3* Vector3TransformPoints(Vector3* out, const Vector3* in, std::int32_t count, const Matrix* matrix)
{
    Module()->points(out, in, count, matrix);
    return out;
}

Vector3* Vector3TransformVector(Vector3* out, const Vector3* in, const Matrix* matrix)
{
    Module()->vector(out, in, matrix);
    return out;
}

Vector3* Vector3TransformVectors(Vector3* out, const Vector3* in, std::int32_t count, const Matrix* matrix)
{
    Module()->vectors(out, in, count, matrix);
    return out;
}

}  // namespace ox
