/*
 * Writes paths to byte buffers and reads them back, first untouched and then with one 32-bit word
 * changed. WritePath and ReadPath wrap the fixture's stream helpers around Path2DStreamWrite and
 * Path2DStreamRead. The tests tell three outcomes apart: an equal path, an empty path, and null
 * with an error raised.
 */
#include <cstring>

#include "engine/core/chunk.h"
#include "engine/toolkit2d/path2d.h"
#include "engine/toolkit2d/tests/toolkit2d_fixture.h"

namespace ox::test {

namespace {

Bytes WritePath(const Path2D* path)
{
    return WriteBytes([&](Stream* stream) { return Path2DStreamWrite(path, stream) != nullptr; });
}

// Returns a new path that the caller must destroy, or null when the reader refuses the bytes.
Path2D* ReadPath(const Bytes& bytes)
{
    return ReadBytes(bytes, [](Stream* stream) { return Path2DStreamRead(stream); });
}

}  // namespace

TEST_F(Toolkit2DTest, PathsWithSeveralSubpathsRoundTrip)
{
    Path2D* path = Path2DCreate();
    Path2DOval(path, 0.0f, 0.0f, 2.0f, 1.0f);
    Path2DMoveTo(path, 5.0f, 5.0f);
    Path2DLineTo(path, 6.0f, 5.0f);
    Path2DSetOffset(path, 0.25f);
    const Bytes bytes = WritePath(path);
    ASSERT_EQ(bytes.size(), Path2DStreamGetSize(path));
    EXPECT_EQ(bytes.size(), 2 * 28 + 24 * 15u);
    Path2D* read = ReadPath(bytes);
    ASSERT_NE(read, nullptr);
    const Path2D* a = path;
    const Path2D* b = read;
    for (; a != nullptr && b != nullptr; a = a->next, b = b->next) {
        ASSERT_EQ(a->count, b->count);
        // Compares whole points bit for bit, so normals and lengths must survive as exactly as the
        // coordinates.
        EXPECT_EQ(std::memcmp(a->points, b->points, sizeof(Path2DPoint) * a->count), 0);
        EXPECT_EQ(a->closed, b->closed);
        EXPECT_EQ(a->flat, b->flat);
        EXPECT_EQ(a->offset, b->offset);
    }
    // The loop stops at the shorter chain; both being null shows that the chains are equally long.
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(b, nullptr);
    EXPECT_EQ(WritePath(read), bytes);
    Path2DDestroy(read);
    Path2DDestroy(path);
}

TEST_F(Toolkit2DTest, PathBodyWithAnotherFirstWordLeavesThePathEmpty)
{
    Path2D* path = Path2DCreate();
    Path2DRect(path, 0.0f, 0.0f, 1.0f, 1.0f);
    Bytes bytes = WritePath(path);
    // Replaces the first word after the chunk header. The read still succeeds, unlike the cases in
    // the next test, but yields a path without points.
    Put(&bytes, kChunkHeaderSize, 7);
    Path2D* read = ReadPath(bytes);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->count, 0);
    Path2DDestroy(read);
    Path2DDestroy(path);
}

TEST_F(Toolkit2DTest, PathChunksThatLieAreRefused)
{
    Path2D* path = Path2DCreate();
    Path2DMoveTo(path, 0.0f, 0.0f);
    // Point 0 is the move, points 1 to 3 the curve and point 4 the line: five points, on which the
    // offsets below rely.
    Path2DCurveTo(path, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f);
    Path2DLineTo(path, 0.0f, 2.0f);
    const Bytes good = WritePath(path);
    Path2DDestroy(path);
    const std::size_t body = kChunkHeaderSize;
    const std::size_t points = body + 16;
    // Each case overwrites one word. A count of 6 is one more than the five stored. Turning point
    // 4 into a curve gives a run of four, while curves come in threes. Offset points + 24 + 4 is
    // the x of point 1, after its type word, and 0x7FC00000 is a quiet NaN.
    const struct {
        const char* what;
        std::size_t at;
        std::uint32_t value;
    } cases[] = {
        {"more points than the chunk holds", body + 4, 6},
        {"a huge point count", body + 4, 0x7FFFFFFF},
        {"a negative point count", body + 4, 0xFFFFFFFF},
        {"a curve as the first point", points, 2},
        {"a curve run of four points", points + 4 * 24, 2},
        {"a point type beyond curves", points + 24, 3},
        {"a coordinate not a number", points + 24 + 4, 0x7FC00000},
        {"another subpath promised", body + 8, 4},
        {"a chunk longer than the stream", 4, 1000},
    };
    for (const auto& broken : cases) {
        // Starts from the good bytes each time, so a refusal is due to this case's word alone.
        Bytes bytes = good;
        Put(&bytes, broken.at, broken.value);
        EXPECT_EQ(ReadPath(bytes), nullptr) << broken.what;
        EXPECT_NE(TakeError().code, kErrorNone) << broken.what;
    }
}

}  // namespace ox::test
