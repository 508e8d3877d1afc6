/*
 * Checks matrix construction, flag upkeep, multiplication, inversion, combining, axis recovery,
 * orthonormalising and chunk streaming. Two helpers supply the inputs: a pure translation, which
 * carries the orthonormal flag, and a skewed matrix with no flags, so that both the flag-driven
 * paths and the general ones are reached. Points are transformed as rows, x * right + y * up + z *
 * at + pos, and the order tests rest on that. Streaming tests write or hand-build bytes, then read
 * them back; those that search for the matrix chunk first leave the reader at the inner struct
 * header, where MatrixStreamRead begins.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "core_modules_fixture.h"
#include "engine/core/chunk.h"
#include "engine/core/matrix.h"
#include "engine/core/matrix_stream.h"
#include "engine/core/vector.h"
#include "vector_expect.h"

namespace ox::test {

namespace {

using MatrixTest = CoreModulesTest;

Matrix Translation(float x, float y, float z)
{
    Matrix m{};
    const Vector3 t{x, y, z};
    MatrixTranslate(&m, &t, kCombineReplace);
    return m;
}

// The rows are neither unit length nor perpendicular and the flags stay 0, so shortcuts for
// identity or orthonormal matrices do not apply. The determinant is 2 * (1 * 3 - 0.25 * 0) - 0.5 *
// (0 * 3 - 0.25 * 1) = 6.125, which the inversion test relies on; changing a row here changes that
// number.
Matrix General()
{
    Matrix m{};
    m.right = Vector3{2.0f, 0.5f, 0.0f};
    m.up = Vector3{0.0f, 1.0f, 0.25f};
    m.at = Vector3{1.0f, 0.0f, 3.0f};
    m.pos = Vector3{4.0f, -5.0f, 6.0f};
    return m;
}

TEST_F(MatrixTest, CreatedMatricesAreIdentities)
{
    Matrix* m = MatrixCreate();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->flags, kMatrixFlagIdentity | kMatrixFlagOrthonormal);
    EXPECT_EQ(m->right.x, 1.0f);
    EXPECT_EQ(m->at.z, 1.0f);
    EXPECT_EQ(MatrixIdentityError(m), 0.0f);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(m) % 16, 0u);
    EXPECT_EQ(MatrixDestroy(m), 1);
}

TEST_F(MatrixTest, UpdateFlagsClassifiesAndKeepsCallerBits)
{
    Matrix m = Translation(0.0f, 0.0f, 0.0f);
    // A bit outside the matrix type flags stands for the caller's own; it has to survive each
    // reclassification below.
    m.flags = 0x100;
    MatrixUpdateFlags(&m, nullptr);
    EXPECT_EQ(m.flags, 0x100u | kMatrixFlagIdentity | kMatrixFlagOrthonormal);
    m.pos.x = 1.0f;
    MatrixUpdateFlags(&m, nullptr);
    EXPECT_EQ(m.flags, 0x100u | kMatrixFlagOrthonormal);
    // Stretching one row keeps the rows perpendicular but not of unit length, so only the
    // orthogonal flag remains.
    m.right.x = 2.0f;
    MatrixUpdateFlags(&m, nullptr);
    EXPECT_EQ(m.flags, 0x100u | kMatrixFlagOrthogonal);
    // A NaN compares false with any tolerance, so a check written the wrong way round would still
    // call this matrix orthogonal.
    m.up.x = std::nanf("");
    MatrixUpdateFlags(&m, nullptr);
    EXPECT_EQ(m.flags, 0x100u);
    const MatrixTolerances loose{100.0f, 100.0f, 100.0f};
    m.up.x = 0.0f;
    // right.x is still 2 and pos.x still 1, yet both lie within 100 of the identity's values, so
    // the caller's tolerances decide the result and not the built-in ones.
    MatrixUpdateFlags(&m, &loose);
    EXPECT_EQ(m.flags, 0x100u | kMatrixFlagIdentity | kMatrixFlagOrthonormal);
    EXPECT_EQ(MatrixClearFlags(&m)->flags, 0x100u);
}

TEST_F(MatrixTest, MultiplyShortcutsTrustedIdentitiesOnly)
{
    Matrix identity = Translation(0.0f, 0.0f, 0.0f);
    identity.flags = kMatrixFlagIdentity | kMatrixFlagOrthonormal;
    identity.pos.x = 5.0f;  // flagged identity: trusted, so never looked at
    Matrix b = General();
    b.flags = 0x40;
    Matrix out{};
    MatrixMultiply(&out, &identity, &b);
    // Comparing whole structs shows that the shortcut copies b entire, with its 0x40 flag, instead
    // of computing a product and combining flags.
    EXPECT_EQ(std::memcmp(&out, &b, sizeof out), 0);

    MatrixSetOptimizations(0);
    MatrixMultiply(&out, &identity, &b);
    // With the shortcuts off the stray offset counts: 5 * 2 + 4 = 14. The flags are now the bits
    // the operands share, and these two share none.
    EXPECT_EQ(out.pos.x, b.pos.x + 5.0f * b.right.x);
    EXPECT_EQ(out.flags, 0u);
}

TEST_F(MatrixTest, MultiplyAppliesTheFirstOperandFirst)
{
    const Matrix a = General();
    Matrix b = Translation(1.0f, 2.0f, 3.0f);
    Matrix rotation{};
    const Vector3 z{0.0f, 0.0f, 1.0f};
    MatrixRotate(&rotation, &z, 90.0f, kCombineReplace);
    // b now moves by (1, 2, 3) and then turns a quarter about z, so swapping a and b in the
    // product would give a visibly different point.
    MatrixTransform(&b, &rotation, kCombinePostConcat);
    Matrix product{};
    MatrixMultiply(&product, &a, &b);
    const Vector3 p{0.5f, -1.0f, 2.0f};
    Vector3 viaA;
    Vector3 viaBoth;
    Vector3 viaProduct;
    // By hand: p goes through a to (7, -5.75, 11.75), then b moves it to (8, -3.75, 14.75) and
    // turns it to (3.75, 8, 14.75). The single product has to land there too.
    Vector3TransformPoint(&viaA, &p, &a);
    Vector3TransformPoint(&viaBoth, &viaA, &b);
    Vector3TransformPoint(&viaProduct, &p, &product);
    ExpectNear(viaProduct, viaBoth, 1.0e-4f);
    EXPECT_EQ(product.flags, a.flags & b.flags);
}

TEST_F(MatrixTest, InvertOrthonormalAndGeneral)
{
    Matrix t = Translation(1.0f, 2.0f, 3.0f);
    Matrix inverse{};
    MatrixInvert(&inverse, &t);
    // Zero tolerance is fair here: with identity rows the inverse position is just the negated
    // one, and no rounding enters.
    ExpectNear(inverse.pos, Vector3{-1.0f, -2.0f, -3.0f}, 0.0f);
    EXPECT_EQ(inverse.flags, kMatrixFlagOrthonormal);

    const Matrix g = General();
    MatrixInvert(&inverse, &g);
    EXPECT_EQ(inverse.flags, 0u);
    Matrix product{};
    // Turned off so that the product is really computed and the identity error measures the
    // inverse, not a flag.
    MatrixSetOptimizations(0);
    MatrixMultiply(&product, &g, &inverse);
    EXPECT_LT(MatrixIdentityError(&product), 1.0e-10f);
    EXPECT_NEAR(MatrixDeterminant(&g), 6.125f, 1.0e-5f);
}

TEST_F(MatrixTest, SingularMatrixInvertsWithoutDividingByZero)
{
    Matrix singular{};
    singular.right = Vector3{1.0f, 2.0f, 3.0f};
    // Up is twice right, so the determinant is 1 * 4 - 2 * 2 = 0 and its reciprocal would be
    // infinite.
    singular.up = Vector3{2.0f, 4.0f, 6.0f};
    singular.at = Vector3{0.0f, 0.0f, 1.0f};
    Matrix inverse{};
    MatrixInvertGeneral(&inverse, &singular);
    // One element from each row and the position is enough to show an infinity or NaN spreading
    // through the result.
    for (float value : {inverse.right.x, inverse.up.y, inverse.at.z, inverse.pos.x}) {
        EXPECT_TRUE(std::isfinite(value));
    }
}

TEST_F(MatrixTest, RotateByNinetyDegrees)
{
    Matrix m{};
    // The axis has length 2 on purpose: the rotation must come out orthonormal all the same, so
    // the length must not scale it.
    const Vector3 axis{0.0f, 0.0f, 2.0f};
    EXPECT_EQ(MatrixRotate(&m, &axis, 90.0f, kCombineReplace), &m);
    EXPECT_EQ(m.flags, kMatrixFlagOrthonormal);
    const Vector3 p{1.0f, 0.0f, 0.0f};
    Vector3 out;
    Vector3TransformPoint(&out, &p, &m);
    ExpectNear(out, Vector3{0.0f, 1.0f, 0.0f});
}

TEST_F(MatrixTest, PreAndPostCombineOrder)
{
    const Vector3 z{0.0f, 0.0f, 1.0f};
    const Vector3 t{5.0f, 0.0f, 0.0f};
    const Vector3 p{1.0f, 0.0f, 0.0f};
    Vector3 out;

    Matrix post = Translation(t.x, t.y, t.z);
    MatrixRotate(&post, &z, 90.0f, kCombinePostConcat);  // translate, then rotate
    // Post-concatenation: (1, 0, 0) moves to (6, 0, 0) and the turn carries it to (0, 6, 0).
    Vector3TransformPoint(&out, &p, &post);
    ExpectNear(out, Vector3{0.0f, 6.0f, 0.0f});

    Matrix pre = Translation(t.x, t.y, t.z);
    MatrixRotate(&pre, &z, 90.0f, kCombinePreConcat);  // rotate, then translate
    // Pre-concatenation: the point turns to (0, 1, 0) first and the move then gives (5, 1, 0).
    Vector3TransformPoint(&out, &p, &pre);
    ExpectNear(out, Vector3{5.0f, 1.0f, 0.0f});

    Matrix scaled = Translation(1.0f, 2.0f, 3.0f);
    const Vector3 s{2.0f, 3.0f, 4.0f};
    MatrixScale(&scaled, &s, kCombinePostConcat);
    // A scale applied afterwards also scales the position, 1 * 2, 2 * 3 and 3 * 4, and the type
    // flags have to go because the rows are no longer unit length.
    ExpectNear(scaled.pos, Vector3{2.0f, 6.0f, 12.0f}, 0.0f);
    EXPECT_EQ(scaled.flags & kMatrixFlagsTypeMask, 0u);
    MatrixScale(&scaled, &s, kCombinePreConcat);
    // Right was already (2, 0, 0) from the first scale; applying the scale in front doubles it
    // again.
    ExpectNear(scaled.right, Vector3{4.0f, 0.0f, 0.0f}, 0.0f);
    MatrixScale(&scaled, &s, kCombineReplace);
    ExpectNear(scaled.pos, Vector3{0.0f, 0.0f, 0.0f}, 0.0f);
    EXPECT_EQ(scaled.flags & kMatrixFlagsTypeMask, 0u);

    Matrix moved = Translation(0.0f, 0.0f, 0.0f);
    MatrixRotate(&moved, &z, 90.0f, kCombinePostConcat);
    MatrixTranslate(&moved, &t, kCombinePreConcat);
    // The new move happens before the existing quarter turn, so (5, 0, 0) is itself turned to (0,
    // 5, 0). The post-concatenated move below is added as it stands.
    ExpectNear(moved.pos, Vector3{0.0f, 5.0f, 0.0f});
    MatrixTranslate(&moved, &t, kCombinePostConcat);
    ExpectNear(moved.pos, Vector3{5.0f, 5.0f, 0.0f});
    EXPECT_EQ(moved.flags & kMatrixFlagIdentity, 0u);
    EXPECT_EQ(Translation(1.0f, 1.0f, 1.0f).flags & kMatrixFlagsTypeMask, kMatrixFlagOrthonormal);
}

TEST_F(MatrixTest, CombiningInPlaceKeepsTheMatrixsOwnSpareWords)
{
    const Vector3 z{0.0f, 0.0f, 1.0f};
    const Matrix other = General();
    // The marks keep counting across all four passes, so a spare word left over from an earlier
    // matrix cannot pass for the right one.
    std::uint32_t mark = 0xA5A50000u;
    for (const std::int32_t combine : {kCombinePreConcat, kCombinePostConcat}) {
        for (int call = 0; call < 2; ++call) {
            Matrix m = Translation(1.0f, 2.0f, 3.0f);
            MatrixRotate(&m, &z, 30.0f, kCombinePostConcat);
            m.spare1 = ++mark;
            m.spare2 = ++mark;
            m.spare3 = ++mark;
            if (call == 0) {
                MatrixRotate(&m, &z, 45.0f, combine);
            } else {
                MatrixTransform(&m, &other, combine);
            }
            // The last mark went to spare3, so spare1 holds mark - 2. A combine that builds its
            // result in a temporary must not carry the temporary's spare words back.
            EXPECT_EQ(m.spare1, mark - 2) << combine << " " << call;
            EXPECT_EQ(m.spare2, mark - 1) << combine << " " << call;
            EXPECT_EQ(m.spare3, mark) << combine << " " << call;
        }
    }
}

TEST_F(MatrixTest, InvalidCombineIsRefusedAndLeavesTheMatrix)
{
    const Matrix original = General();
    const Vector3 v{1.0f, 1.0f, 1.0f};
    Matrix m = original;
    EXPECT_EQ(MatrixScale(&m, &v, 3), nullptr);
    EXPECT_EQ(TakeError().code, kErrorInvalidValue);
    EXPECT_EQ(MatrixTranslate(&m, &v, -1), nullptr);
    EXPECT_EQ(MatrixTransform(&m, &original, 7), nullptr);
    EXPECT_EQ(MatrixRotateCosSin(&m, &v, 0.0f, 1.0f, 3), nullptr);
    // Unlike MatrixRotateCosSin, this one returns the matrix even when the combine is refused;
    // callers learn of the refusal from the error alone.
    EXPECT_EQ(MatrixRotate(&m, &v, 10.0f, 3), &m);
    EXPECT_EQ(TakeError().code, kErrorInvalidValue);
    EXPECT_EQ(std::memcmp(&m, &original, sizeof m), 0);
}

TEST_F(MatrixTest, QueryRotationFindsAxisAngleAndPoint)
{
    struct Case {
        Vector3 axis;
        float degrees;
    };
    // The half turn is the awkward case: its sine is 0, so the differences between opposite
    // off-diagonal elements vanish and the axis has to come from elsewhere in the matrix.
    const Case cases[] = {{{0.0f, 0.0f, 1.0f}, 90.0f}, {{1.0f, 0.0f, 0.0f}, 180.0f}, {{0.0f, 1.0f, 0.0f}, 30.0f}};
    for (const Case& c : cases) {
        Matrix m = Translation(0.0f, 0.0f, 0.0f);
        MatrixRotate(&m, &c.axis, c.degrees, kCombineReplace);
        Vector3 axis;
        float degrees;
        Vector3 point;
        EXPECT_EQ(MatrixQueryRotation(&m, &axis, &degrees, &point), &m);
        ExpectNear(axis, c.axis, 5.0e-3f);
        EXPECT_NEAR(degrees, c.degrees, 0.1f);
    }
    // A quarter turn about the z axis through (1, 0, 0).
    Matrix m = Translation(-1.0f, 0.0f, 0.0f);
    const Vector3 z{0.0f, 0.0f, 1.0f};
    const Vector3 back{1.0f, 0.0f, 0.0f};
    MatrixRotate(&m, &z, 90.0f, kCombinePostConcat);
    MatrixTranslate(&m, &back, kCombinePostConcat);
    Vector3 axis;
    float degrees;
    Vector3 point;
    MatrixQueryRotation(&m, &axis, &degrees, &point);
    // Any (1, 0, z) stays put under this matrix; the expected point is the one on the axis nearest
    // the origin.
    ExpectNear(point, Vector3{1.0f, 0.0f, 0.0f}, 5.0e-3f);
}

TEST_F(MatrixTest, OrthoNormalizeKeepsTheBestPairAndSetsTheFlags)
{
    Matrix skewed = Translation(0.0f, 0.0f, 0.0f);
    skewed.right = Vector3{2.0f, 0.05f, 0.0f};
    skewed.up = Vector3{0.0f, 3.0f, 0.0f};
    skewed.at = Vector3{0.0f, 0.0f, 0.5f};
    // The identity flag is deliberately false for these rows; it has to be replaced by the
    // orthonormal one while 0x100 stays.
    skewed.flags = 0x100 | kMatrixFlagIdentity;
    Matrix out = skewed;
    MatrixOrthoNormalize(&out, &skewed);
    EXPECT_EQ(out.flags, 0x100u | kMatrixFlagOrthonormal);
    EXPECT_LT(MatrixNormalError(&out), 1.0e-4f);
    EXPECT_LT(MatrixOrthogonalError(&out), 1.0e-6f);
    // Up and at are exactly perpendicular, but right is the row least off from at: at and right
    // are kept and up is rebuilt.
    const float length = std::sqrt(2.0f * 2.0f + 0.05f * 0.05f);
    ExpectNear(out.right, Vector3{2.0f / length, 0.05f / length, 0.0f});
    // Up is rebuilt as at x right: (0, 0, 1) x (r.x, r.y, 0) = (-r.y, r.x, 0).
    ExpectNear(out.up, Vector3{-0.05f / length, 2.0f / length, 0.0f});
    ExpectNear(out.at, Vector3{0.0f, 0.0f, 1.0f});

    Matrix degenerate = Translation(0.0f, 0.0f, 0.0f);
    degenerate.right = Vector3{0.0f, 0.0f, 0.0f};
    // Source and destination are the same matrix, and a zero row cannot be normalised, so right
    // has to be rebuilt from the other two: up x at = (1, 0, 0).
    MatrixOrthoNormalize(&degenerate, &degenerate);
    ExpectNear(degenerate.right, Vector3{1.0f, 0.0f, 0.0f});
}

TEST_F(MatrixTest, MatrixChunkRoundTripAndLayout)
{
    Matrix written = General();
    written.flags = 0x200;
    Stream* writer = OpenWriter();
    ASSERT_EQ(MatrixStreamWrite(&written, writer), &written);
    std::vector<std::uint8_t> bytes = CloseWriter(writer);
    // A header takes 12 bytes and the struct 52: twelve floats and a flags word. That makes 64 for
    // the matrix chunk's content and 76 in all.
    ASSERT_EQ(bytes.size(), 12u + MatrixStreamGetSize(&written));
    std::vector<std::uint8_t> headers;
    AppendHeader(headers, kChunkMatrix, 64);
    AppendHeader(headers, kChunkStruct, 52);
    EXPECT_TRUE(std::equal(headers.begin(), headers.end(), bytes.begin()));
    float right0;
    // Offset 24 is just past the two headers, where the first float of right is stored.
    std::memcpy(&right0, bytes.data() + 24, 4);
    EXPECT_EQ(right0, 2.0f);

    Stream* reader = OpenReader(bytes);
    ASSERT_EQ(StreamFindChunk(reader, kChunkMatrix, nullptr, nullptr), 1);
    // Passing no matrix makes the reader allocate one, so it has to be destroyed below.
    Matrix* read = MatrixStreamRead(reader, nullptr);
    ASSERT_NE(read, nullptr);
    // Only the three floats of a row are compared, since the spare words are not part of the
    // stream. The private 0x200 flag does not come back either.
    EXPECT_EQ(std::memcmp(&read->right, &written.right, 12), 0);
    EXPECT_EQ(std::memcmp(&read->pos, &written.pos, 12), 0);
    EXPECT_EQ(read->flags, 0u);
    MatrixDestroy(read);
    StreamClose(reader, nullptr);
}

TEST_F(MatrixTest, OrthonormalMatrixChunkReadsBackOrthonormal)
{
    Matrix written = Translation(1.0f, 2.0f, 3.0f);
    // Slightly off unit length and off perpendicular while flagged orthonormal; the reader has to
    // straighten the rows for the error limits below to hold.
    written.right = Vector3{1.004f, 0.003f, 0.0f};
    written.flags = kMatrixFlagOrthonormal;
    Stream* writer = OpenWriter();
    MatrixStreamWrite(&written, writer);
    std::vector<std::uint8_t> bytes = CloseWriter(writer);

    Stream* reader = OpenReader(bytes);
    ASSERT_EQ(StreamFindChunk(reader, kChunkMatrix, nullptr, nullptr), 1);
    Matrix read{};
    ASSERT_EQ(MatrixStreamRead(reader, &read), &read);
    EXPECT_EQ(read.flags, kMatrixFlagOrthonormal);
    EXPECT_LT(MatrixNormalError(&read), 1.0e-4f);
    EXPECT_LT(MatrixOrthogonalError(&read), 1.0e-6f);
    StreamClose(reader, nullptr);
}

TEST_F(MatrixTest, MatrixStructSizesOtherThan52)
{
    struct Case {
        std::uint32_t structSize;
        bool accepted;
    };
    // 60 bytes hold the 13 known words and two extra; 40 bytes hold ten and cannot fill the
    // record.
    for (const Case c : {Case{60, true}, Case{40, false}}) {
        std::vector<std::uint8_t> bytes;
        AppendHeader(bytes, kChunkStruct, c.structSize);
        for (std::uint32_t i = 0; i < c.structSize / 4; ++i) {
            // The words are 1.0f except word 12, the flags, which is left 0.
            AppendWord(bytes, i == 12 ? 0 : 0x3F800000);
        }
        AppendWord(bytes, 0xC0FFEE00);
        Stream* reader = OpenReader(bytes);
        MatrixStreamStruct record{};
        std::uint32_t count = 0;
        const bool read = MatrixStreamReadStruct(reader, &record, &count) != nullptr;
        EXPECT_EQ(read, c.accepted) << c.structSize;
        if (read) {
            // The count takes in the 12-byte header: 60 + 12 = 72. Reading the marker next proves
            // that the two extra words were skipped.
            EXPECT_EQ(count, c.structSize + 12);
            std::uint32_t marker = 0;
            StreamRead(reader, &marker, 4);
            EXPECT_EQ(marker, 0xC0FFEE00u);
        } else {
            EXPECT_EQ(TakeError().code, kErrorRead);
        }
        StreamClose(reader, nullptr);
    }
}

TEST_F(MatrixTest, TruncatedMatrixChunkLeavesTheMatrixAlone)
{
    std::vector<std::uint8_t> bytes;
    AppendHeader(bytes, kChunkStruct, 52);
    // The header promises 52 bytes but only one float follows. It is 1.0f, so a partial store
    // would show up as right.x changing from 2.
    AppendWord(bytes, 0x3F800000);
    Stream* reader = OpenReader(bytes);
    Matrix m = General();
    EXPECT_EQ(MatrixStreamRead(reader, &m), nullptr);
    EXPECT_EQ(m.right.x, 2.0f);
    EXPECT_EQ(TakeError().code, kErrorEndOfStream);
    StreamClose(reader, nullptr);
}

}  // namespace

}  // namespace ox::test
