/*
 * Checks the vector transform and matrix multiply kernels, the rule that picks a kernel set from
 * processor features, and the calls that set and restore the floating-point control words. A table
 * of kernel sets lets the same loops drive the SSE, SSE scalar-store and x87 kernels, comparing
 * them with plain reference kernels within a tolerance and with their own one-element forms bit
 * for bit. Tests that change the x87 control word or MXCSR put them back before they end, because
 * both belong to the thread and would carry over into later tests. The fixture at the end starts
 * the engine on the D3D9 driver, so that installed kernel pointers can be read back from the live
 * modules.
 */
#include <gtest/gtest.h>

#include <fpu_control.h>
#include <xmmintrin.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/engine_instance.h"
#include "engine/core/engine_modules.h"
#include "engine/core/matrix.h"
#include "engine/core/matrix_module.h"
#include "engine/core/vector.h"
#include "engine/d3d9/cpu_features.h"
#include "engine/d3d9/d3d9_device.h"
#include "engine/d3d9/fpu_setup.h"
#include "engine/d3d9/transform_kernel_install.h"
#include "engine/d3d9/transform_kernels.h"
#include "engine/d3d9/x87_transform_kernels.h"

// The bounds of the driver's floating-point sections, from the linker.
extern "C" char __start__oxcseg[], __stop__oxcseg[], __start__oxdseg[], __stop__oxdseg[];

namespace ox {

namespace {

// One family of kernels under a printable name. The point kernels add the matrix position and the
// vector kernels leave it out; each comes in a one-element form and an array form that takes a
// count.
struct KernelSet {
    const char* name;
    VectorTransformKernel point;
    VectorTransformArrayKernel points;
    VectorTransformKernel vector;
    VectorTransformArrayKernel vectors;
};

const KernelSet kSseSet = {"SSE", Vector3TransformPointSSE, Vector3TransformPointsSSE, Vector3TransformVectorSSE,
                           Vector3TransformVectorsSSE};
const KernelSet kSseScalarSet = {"SSE scalar store", Vector3TransformPointSSEScalar, Vector3TransformPointsSSEScalar,
                                 Vector3TransformVectorSSEScalar, Vector3TransformVectorsSSEScalar};
const KernelSet kX87Set = {"x87", Vector3TransformPointX87, Vector3TransformPointsX87, Vector3TransformVectorX87,
                           Vector3TransformVectorsX87};
// The loops below run over this table, so a set added here gets the accuracy, bounds and
// bit-equality checks without further code. The feature-choice test names its expected sets itself
// and has to be extended separately.
const KernelSet kKernelSets[] = {kSseSet, kSseScalarSet, kX87Set};

// The seed scales one component of each row and of the position, so different seeds give different
// matrices that are in general not pure rotations. The flags are a parameter because their bits
// must not leak into the transformed numbers.
Matrix MakeMatrix(float seed, std::uint32_t flags)
{
    Matrix m{};
    m.right = Vector3{0.8f * seed, -0.36f, 0.48f};
    m.up = Vector3{0.6f, 0.48f * seed, -0.64f};
    m.at = Vector3{0.0f, 0.8f, 0.6f * seed};
    m.pos = Vector3{10.0f * seed, -20.0f, 1.0e3f};
    m.flags = flags;
    m.spare1 = 0x7FC00001;  // spare words that are not valid numbers must not matter either
    m.spare2 = 0xFFFFFFFF;
    m.spare3 = 0x7F800000;
    return m;
}

const std::vector<Vector3> kInputs = {
    {1.0f, 2.0f, 3.0f}, {0.0f, 0.0f, 0.0f}, {-1.5f, 1.0e4f, 3.0e-3f}, {1.0e-20f, -7.0f, 123.456f}, {5.0f, 5.0f, -5.0f},
};

// The tolerance is relative for large values and absolute near zero: an expected 1000 allows about
// 0.01, an expected 0 allows 0.00001. Indexing from the address of x relies on x, y and z being
// adjacent floats.
void ExpectClose(const Vector3& actual, const Vector3& expected, const char* what)
{
    for (int i = 0; i < 3; ++i) {
        const float a = (&actual.x)[i];
        const float e = (&expected.x)[i];
        EXPECT_NEAR(a, e, 1.0e-5f * (std::fabs(e) + 1.0f)) << what << " component " << i;
    }
}

// The matrix copied to an address that is 4 bytes past a multiple of 16.
struct MisalignedMatrix {
    // Twenty floats take 80 bytes, and starting at the second leaves 76 for the matrix. The
    // alignment of the array is what makes the offset of 4 bytes certain.
    alignas(16) float words[20];
    // The returned pointer refers to storage inside this object, so it is good only while the
    // object lives, and the next call overwrites the matrix it points to.
    Matrix* Place(const Matrix& m)
    {
        Matrix* placed = reinterpret_cast<Matrix*>(words + 1);
        std::memcpy(placed, &m, sizeof m);
        return placed;
    }
};

TEST(TransformKernelsTest, EveryKernelSetMatchesThePlainOnesOnATableOfCases)
{
    MisalignedMatrix misaligned;
    for (const KernelSet& set : kKernelSets) {
        for (float seed : {1.0f, -2.5f, 1.0e-3f}) {
            for (std::uint32_t flags : {0u, 0xFFFFFFFFu, 0x20003u}) {
                alignas(16) const Matrix aligned = MakeMatrix(seed, flags);
                // Both entries need the same pointer type for the braced list to compile, hence
                // the cast. The aligned and the misaligned copy hold the same bytes, so only the
                // address differs between the two passes.
                for (const Matrix* m : {&aligned, static_cast<const Matrix*>(misaligned.Place(aligned))}) {
                    std::vector<Vector3> expectedPoints(kInputs.size());
                    std::vector<Vector3> expectedVectors(kInputs.size());
                    // The references are computed from the same matrix pointer as the kernels
                    // under test, flags and spare words included, and from the untouched inputs.
                    Vector3TransformPointsPlain(expectedPoints.data(), kInputs.data(), kInputs.size(), m);
                    Vector3TransformVectorsPlain(expectedVectors.data(), kInputs.data(), kInputs.size(), m);
                    std::vector<Vector3> points = kInputs;
                    std::vector<Vector3> vectors = kInputs;
                    set.points(points.data(), points.data(), points.size(), m);  // in place
                    set.vectors(vectors.data(), vectors.data(), vectors.size(), m);
                    for (std::size_t i = 0; i < kInputs.size(); ++i) {
                        Vector3 one;
                        // The one-element kernels read the original inputs, not the arrays already
                        // transformed in place, which would apply the matrix twice.
                        set.point(&one, &kInputs[i], m);
                        ExpectClose(one, expectedPoints[i], set.name);
                        ExpectClose(points[i], expectedPoints[i], set.name);
                        set.vector(&one, &kInputs[i], m);
                        ExpectClose(one, expectedVectors[i], set.name);
                        ExpectClose(vectors[i], expectedVectors[i], set.name);
                    }
                }
            }
        }
    }
}

// With identity rows and small whole numbers each sum is exact in float, so equality can be tested
// without a tolerance: the point gives 1 + 10 = 11, 2 + 20 = 22 and 3 + 30 = 33, while the vector
// stays at 1, 2, 3.
TEST(TransformKernelsTest, TranslationOnlyMatrixMovesPointsButNotVectors)
{
    Matrix m{};
    m.right = Vector3{1.0f, 0.0f, 0.0f};
    m.up = Vector3{0.0f, 1.0f, 0.0f};
    m.at = Vector3{0.0f, 0.0f, 1.0f};
    m.pos = Vector3{10.0f, 20.0f, 30.0f};
    const Vector3 in{1.0f, 2.0f, 3.0f};
    for (const KernelSet& set : kKernelSets) {
        Vector3 out{};
        set.point(&out, &in, &m);
        EXPECT_EQ(out.x, 11.0f);
        EXPECT_EQ(out.y, 22.0f);
        EXPECT_EQ(out.z, 33.0f);
        set.vector(&out, &in, &m);
        EXPECT_EQ(out.x, 1.0f);
        EXPECT_EQ(out.y, 2.0f);
        EXPECT_EQ(out.z, 3.0f);
    }
}

TEST(TransformKernelsTest, ArrayKernelsWriteExactlyCountElements)
{
    const Matrix m = MakeMatrix(1.0f, 0);
    for (const KernelSet& set : kKernelSets) {
        // The fourth element is a guard. A 16-byte store of the third element, which begins at
        // byte 24, would run to byte 40 and overwrite the x of the fourth, at bytes 36 to 39.
        std::vector<Vector3> out(4, Vector3{-9.0f, -9.0f, -9.0f});
        set.points(out.data(), kInputs.data(), 3, &m);
        set.vectors(out.data(), kInputs.data(), 0, &m);
        EXPECT_EQ(out[3].x, -9.0f);
        EXPECT_EQ(out[3].z, -9.0f);
    }
}

// Arrays are transformed four elements at a time where they allow it; every element must still come
// out with the bits of the one-element kernel, whatever the length, alignment and in place or not.
TEST(TransformKernelsTest, ArrayKernelsGiveTheBitsOfOneElementAtATime)
{
    std::vector<Vector3> inputs;
    // Thirteen inputs let the count run from 1 to 13, which covers zero to three whole groups of
    // four and each remainder from 0 to 3. For example, 7 is one group and three left over.
    for (int i = 0; i < 13; ++i) {
        const float f = static_cast<float>(i);
        inputs.push_back(Vector3{0.37f * f - 2.0f, 1.0e3f / (f + 0.3f), -0.011f * f * f});
    }
    MisalignedMatrix misaligned;
    const Matrix* m = misaligned.Place(MakeMatrix(1.7f, 0xFFFFFFFF));
    for (const KernelSet& set : kKernelSets) {
        for (const bool points : {true, false}) {
            const VectorTransformKernel one = points ? set.point : set.vector;
            const VectorTransformArrayKernel array = points ? set.points : set.vectors;
            for (std::size_t count = 1; count <= inputs.size(); ++count) {
                SCOPED_TRACE(std::string(set.name) + (points ? " points " : " vectors ") + std::to_string(count));
                std::vector<Vector3> expected(count);
                for (std::size_t i = 0; i < count; ++i) {
                    one(&expected[i], &inputs[i], m);
                }
                // One extra element in front lets the output start 12 bytes into the buffer, so
                // source and destination need not share the same alignment.
                std::vector<Vector3> apart(count + 1);
                array(apart.data() + 1, inputs.data(), static_cast<std::int32_t>(count), m);
                // Comparing bytes is stricter than comparing floats: it also tells 0 from -0, and
                // it would reject a grouped path that added its terms in another order and rounded
                // differently.
                EXPECT_EQ(std::memcmp(apart.data() + 1, expected.data(), count * sizeof(Vector3)), 0);
                std::vector<Vector3> inPlace(inputs.begin(), inputs.begin() + static_cast<std::ptrdiff_t>(count));
                array(inPlace.data(), inPlace.data(), static_cast<std::int32_t>(count), m);
                EXPECT_EQ(std::memcmp(inPlace.data(), expected.data(), count * sizeof(Vector3)), 0);
            }
        }
    }
}

TEST(TransformKernelsTest, ChoiceFollowsTheProcessorFeatures)
{
    struct Case {
        D3D9CpuFeatures features;
        const KernelSet& expected;
    };
    // In these rows a clear second field gives x87 whatever else holds, and the scalar-store set
    // appears only where the third field is set and the fourth is clear. The remaining rows give
    // the plain SSE set.
    const Case cases[] = {
        {{1, 0, 0, 0}, kX87Set},       {{1, 1, 0, 0}, kSseSet}, {{1, 1, 1, 1}, kSseSet},
        {{1, 1, 1, 0}, kSseScalarSet}, {{1, 1, 0, 1}, kSseSet},
    };
    for (const Case& c : cases) {
        const D3D9TransformKernelSet set = D3D9ChooseTransformKernels(c.features);
        EXPECT_EQ(set.point, c.expected.point) << c.expected.name;
        EXPECT_EQ(set.points, c.expected.points) << c.expected.name;
        EXPECT_EQ(set.vector, c.expected.vector) << c.expected.name;
        EXPECT_EQ(set.vectors, c.expected.vectors) << c.expected.name;
    }
}

fpu_control_t X87Control()
{
    fpu_control_t word;
    _FPU_GETCW(word);
    return word;
}

// In the single precision that device start sets, the x87 sums round as the SSE ones do.
TEST(TransformKernelsTest, X87KernelsGiveTheBitsOfTheSseKernelsInSinglePrecision)
{
    // MXCSR is saved by hand because FpuRestoreControlWord leaves flush-to-zero on; the _mm_setcsr
    // at the end has to come after that call to bring back the full word.
    const unsigned control = _mm_getcsr();
    FpuSetControlWord(0);
    const Matrix m = MakeMatrix(1.7f, 0xFFFFFFFF);
    std::vector<Vector3> inputs = kInputs;
    // These values force rounding: 0.1 and 1/3 have no exact binary form, and 16777217 is one more
    // than 2 to the 24th, so the literal itself becomes 16777216 as a float.
    inputs.push_back(Vector3{0.1f, 1.0f / 3.0f, 16777217.0f});
    for (const Vector3& in : inputs) {
        Vector3 x87;
        Vector3 sse;
        Vector3TransformPointX87(&x87, &in, &m);
        Vector3TransformPointSSEScalar(&sse, &in, &m);
        EXPECT_EQ(std::memcmp(&x87, &sse, sizeof x87), 0) << in.x;
        Vector3TransformVectorX87(&x87, &in, &m);
        Vector3TransformVectorSSEScalar(&sse, &in, &m);
        EXPECT_EQ(std::memcmp(&x87, &sse, sizeof x87), 0) << in.x;
    }
    FpuRestoreControlWord();
    _mm_setcsr(control);
}

TEST(TransformKernelsTest, X87MatrixMultiplyComposesAffineMatricesWritingOnlyTheirNumbers)
{
    const Matrix a = MakeMatrix(1.3f, 0x20003);
    const Matrix b = MakeMatrix(-0.7f, 0xFFFFFFFF);
    Matrix expected = a;
    MatrixMultiplyPlain(&expected, &a, &b);
    // The output starts with flags and numbers of its own, so the checks below can tell that the
    // multiply replaced the four vectors and left the flags and the spare word alone.
    Matrix out = MakeMatrix(9.0f, 0x12345);
    MatrixMultiplyX87(&out, &a, &b);
    ExpectClose(out.right, expected.right, "right");
    ExpectClose(out.up, expected.up, "up");
    ExpectClose(out.at, expected.at, "at");
    ExpectClose(out.pos, expected.pos, "position");
    EXPECT_EQ(out.flags, 0x12345u);
    EXPECT_EQ(out.spare2, 0xFFFFFFFFu);

    // (1, 2, 3) through a then b lands where it lands through the product.
    const Vector3 p{1.0f, 2.0f, 3.0f};
    Vector3 throughA;
    Vector3 throughBoth;
    Vector3TransformPointX87(&throughA, &p, &a);
    Vector3TransformPointX87(&throughBoth, &throughA, &b);
    Vector3 throughProduct;
    Vector3TransformPointX87(&throughProduct, &p, &out);
    ExpectClose(throughProduct, throughBoth, "composition");

    // The output may be the same matrix as either operand. The kernel must therefore not overwrite
    // a number it still has to read, and the result must match the bits of the multiply into a
    // separate matrix.
    for (const bool intoA : {true, false}) {
        Matrix left = a;
        Matrix right = b;
        MatrixMultiplyX87(intoA ? &left : &right, &left, &right);
        const Matrix& result = intoA ? left : right;
        EXPECT_EQ(std::memcmp(&result.right, &out.right, sizeof(Vector3)), 0) << intoA;
        EXPECT_EQ(std::memcmp(&result.pos, &out.pos, sizeof(Vector3)), 0) << intoA;
    }
}

// MMX, SSE and SSE2 are part of the x86-64 baseline, so fixed values can be expected. 3DNow! is
// not, so there the test only asks that the two ways of querying agree.
TEST(TransformKernelsTest, EveryX86_64ProcessorHasSseAndSse2)
{
    const D3D9CpuFeatures features = D3D9CpuQueryFeatures();
    EXPECT_EQ(features.mmx, 1);
    EXPECT_EQ(features.sse, 1);
    EXPECT_EQ(features.sse2, 1);
    EXPECT_EQ(D3D9CpuHasSSE2(), features.sse2);
    EXPECT_EQ(D3D9CpuHas3DNow(), features.amd3DNow);
}

TEST(TransformKernelsTest, FloatingPointStateIsRestoredAtStopButFlushToZeroStays)
{
    const unsigned before = _mm_getcsr();
    // Starting with one exception unmasked and flush-to-zero off gives the set call something to
    // change and the restore call something distinct to bring back.
    _mm_setcsr(before & ~0x8000u & ~0x0200u);  // start without flush-to-zero, divide-by-zero unmasked
    const unsigned found = _mm_getcsr();
    const fpu_control_t x87Found = X87Control();
    fpu_control_t x87Unmasked = static_cast<fpu_control_t>(x87Found & ~0x0004);  // divide-by-zero unmasked
    _FPU_SETCW(x87Unmasked);
    FpuSetControlWord(1);
    // Mask 0x33F takes the six exception masks and the two precision bits. A result of 0x3F means
    // all six are masked and the precision bits are zero, which selects single precision.
    EXPECT_EQ(X87Control() & 0x33F, 0x3F) << "single precision, every x87 exception masked";
    // Bits 0x1F80 are the six exception masks of MXCSR, and 0x8000 on the next line is
    // flush-to-zero.
    EXPECT_EQ(_mm_getcsr() & 0x1F80u, 0x1F80u);
    EXPECT_NE(_mm_getcsr() & 0x8000u, 0u);
    // Volatile makes the multiply happen at run time under the current MXCSR instead of being
    // folded by the compiler. The product, 1e-41, lies below the smallest normal float, about
    // 1.18e-38.
    volatile float tiny = 1.0e-38f;
    EXPECT_EQ(tiny * 1.0e-3f, 0.0f);  // a denormal result is flushed
    // Unmasks divide-by-zero again in both units, as outside code might, so that the reapply call
    // has to mask it once more.
    _mm_setcsr(_mm_getcsr() & ~0x0200u);
    _FPU_SETCW(x87Unmasked);
    FpuReapplyControlWord();
    EXPECT_EQ(_mm_getcsr() & 0x1F80u, 0x1F80u);
    EXPECT_EQ(X87Control() & 0x33F, 0x3F);
    FpuRestoreControlWord();
    // Only flush-to-zero is left out of the comparison, so exception flags newly raised by the
    // tiny multiply above must be gone as well.
    EXPECT_EQ(_mm_getcsr() & ~0x8000u, found);
    EXPECT_EQ(X87Control(), x87Unmasked);
    fpu_control_t x87Before = x87Found;
    // The restore call brings back the word it found, which is the one this test had unmasked, so
    // the original word has to be loaded separately.
    _FPU_SETCW(x87Before);
    EXPECT_NE(_mm_getcsr() & 0x8000u, 0u);
    _mm_setcsr(before);
}

TEST(TransformKernelsTest, TheFloatingPointCodeAndSavedWordsSitInSectionsOfTheirOwn)
{
    const void* const code[] = {
        reinterpret_cast<const void*>(&Vector3TransformPointX87),
        reinterpret_cast<const void*>(&Vector3TransformPointsX87),
        reinterpret_cast<const void*>(&Vector3TransformVectorX87),
        reinterpret_cast<const void*>(&Vector3TransformVectorsX87),
        reinterpret_cast<const void*>(&MatrixMultiplyX87),
        reinterpret_cast<const void*>(&FpuSetControlWord),
        reinterpret_cast<const void*>(&FpuReapplyControlWord),
        reinterpret_cast<const void*>(&FpuRestoreControlWord),
    };
    // The range is half open: the start symbol is the first byte of the section and the stop
    // symbol is one past its last.
    for (const void* function : code) {
        EXPECT_GE(function, static_cast<const void*>(__start__oxcseg));
        EXPECT_LT(function, static_cast<const void*>(__stop__oxcseg));
    }
    EXPECT_LT(reinterpret_cast<const void*>(&Vector3TransformPointSSE), static_cast<const void*>(__start__oxcseg));

    // The x87 word found at start is kept in the data section.
    const unsigned control = _mm_getcsr();
    const fpu_control_t found = X87Control();
    // The changed rounding bits make the word differ from the usual one, so a match in the section
    // is more likely to be the saved copy.
    fpu_control_t marked = static_cast<fpu_control_t>(found | 0x0C00);  // rounding toward zero
    _FPU_SETCW(marked);
    FpuSetControlWord(1);
    bool kept = false;
    // The address of the saved word is not known here, so each byte offset is tried. The loop
    // bound keeps the compare from reading past the end of the section, and the scan runs before
    // the restore call, while the word is still in use.
    for (const char* at = __start__oxdseg; at + sizeof marked <= __stop__oxdseg; ++at) {
        kept = kept || std::memcmp(at, &marked, sizeof marked) == 0;
    }
    EXPECT_TRUE(kept);
    FpuRestoreControlWord();
    EXPECT_EQ(X87Control(), marked);
    fpu_control_t before = found;
    _FPU_SETCW(before);
    _mm_setcsr(control);
}

// The engine started on the driver, with the vector and matrix modules open.
class KernelInstallTest : public ::testing::Test {
protected:
    // The driver is set before EngineInit, then open and start follow in that order. The x87 word
    // is read before any engine call and MXCSR only after the start, so one holds the state from
    // before the engine and the other the state the start left.
    void SetUp() override
    {
        ::setenv("SKARNHOLM_VIDEO", "null", 1);
        m_x87Control = X87Control();
        EngineSetDriver(D3D9GetEngineDriver());
        ASSERT_EQ(EngineInit(nullptr, 0, 0), 1);
        EngineOpenParams params{nullptr};
        ASSERT_EQ(EngineOpen(&params), 1);
        ASSERT_EQ(EngineStart(), 1);
        m_control = _mm_getcsr();
    }

    // MXCSR goes back first, so that the stop runs with the value the start left. The engine is
    // then taken down in reverse order, and the x87 word is loaded last so that nothing in the
    // shutdown can change it again.
    void TearDown() override
    {
        _mm_setcsr(m_control);
        EngineStop();
        EngineClose();
        EngineTerm();
        _FPU_SETCW(m_x87Control);
    }

    unsigned m_control = 0;
    fpu_control_t m_x87Control = 0;
};

TEST_F(KernelInstallTest, InstallPutsTheChosenKernelsInTheVectorModule)
{
    const D3D9CpuFeatures features = D3D9CpuQueryFeatures();
    D3D9InstallTransformKernels(features);
    // The pointer is fetched once and used after both installs, so the second one must show up in
    // the same module data.
    const VectorModule* vectors = static_cast<VectorModule*>(EnginePluginData(EngineGetPluginOffset(kPluginIdVectors)));
    const D3D9TransformKernelSet chosen = D3D9ChooseTransformKernels(features);
    EXPECT_EQ(vectors->point, chosen.point);
    EXPECT_EQ(vectors->vectors, chosen.vectors);
    EXPECT_EQ(MatrixModuleData()->multiply, MatrixMultiplyX87);

    // Installing again with a poorer feature set must replace the earlier pointers. The matrix
    // multiply is the x87 one both times, so it does not follow the choice of vector kernels here.
    D3D9InstallTransformKernels(D3D9CpuFeatures{1, 0, 0, 0});
    EXPECT_EQ(vectors->point, Vector3TransformPointX87);
    EXPECT_EQ(vectors->vectors, Vector3TransformVectorsX87);
    EXPECT_EQ(MatrixModuleData()->multiply, MatrixMultiplyX87);
}

}  // namespace

}  // namespace ox
