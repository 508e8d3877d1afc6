/*
 * Checks how a matrix is read from a chunk nested in a larger body. MatrixChunk lays the bytes out
 * by hand as a Layout describes, including extra chunks, padding and false sizes. The tests then
 * read them through a ChunkBody that covers all the bytes, and expect either the right rows with
 * the body exactly used up, or a refusal that marks the body as failed.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>

#include "engine/core/chunk.h"
#include "engine/core/matrix_stream.h"
#include "engine/toolkit2d/chunk_body.h"
#include "toolkit2d_fixture.h"

namespace ox::test {
namespace {

constexpr std::uint32_t kMarker = 0x5EED0A11;
constexpr std::uint32_t kOtherChunk = 0x77;

// Appends the four bytes in the machine's own order.
void PutWord(Bytes* bytes, std::uint32_t word)
{
    const auto* at = reinterpret_cast<const std::uint8_t*>(&word);
    bytes->insert(bytes->end(), at, at + 4);
}

void PutHeader(Bytes* bytes, std::uint32_t type, std::uint32_t size, std::uint32_t version = kChunkWriteVersion)
{
    PutWord(bytes, type);
    PutWord(bytes, size);
    PutWord(bytes, ChunkLibraryStamp(version, kChunkWriteBuild));
}

void PutReal(Bytes* bytes, float value)
{
    std::uint32_t word = 0;
    std::memcpy(&word, &value, 4);
    PutWord(bytes, word);
}

// How a matrix chunk is laid out around its struct; the struct's position row is (7, 8, 9).
struct Layout {
    const char* what;
    bool chunkBefore = false;        // another chunk precedes the matrix chunk
    bool chunkBeforeStruct = false;  // another chunk precedes the struct inside the matrix chunk
    // Padding of the struct counts in both the struct's and the matrix chunk's size; matrixPadding
    // lies behind the struct and counts only in the outer one.
    std::uint32_t structPadding = 0;
    std::uint32_t matrixPadding = 0;
    std::uint32_t structSizeClaim = 0;  // when not 0, the struct header's size
    std::uint32_t structVersion = kChunkWriteVersion;
    float x = 7.0f;
};

// The matrix chunk, then a marker the reader must find next.
Bytes MatrixChunk(const Layout& layout)
{
    Bytes bytes;
    if (layout.chunkBefore) {
        PutHeader(&bytes, kOtherChunk, 4);
        PutWord(&bytes, 0);
    }
    const std::uint32_t structSize = kMatrixStructSize + layout.structPadding;
    // A chunk put before the struct takes its header and a body of four bytes.
    const std::uint32_t before = layout.chunkBeforeStruct ? kChunkHeaderSize + 4 : 0;
    // The outer size has to include the inner headers as well as the data, since it tells the
    // reader where the matrix chunk ends.
    PutHeader(&bytes, kChunkMatrix, before + kChunkHeaderSize + structSize + layout.matrixPadding);
    if (layout.chunkBeforeStruct) {
        PutHeader(&bytes, kOtherChunk, 4);
        PutWord(&bytes, 0);
    }
    // A claimed size alters only this header. The bytes that follow and the outer size stay the
    // same, so the header contradicts them.
    PutHeader(&bytes, kChunkStruct, layout.structSizeClaim != 0 ? layout.structSizeClaim : structSize,
              layout.structVersion);
    // Three rows of the identity, then the position row; the zero word after the loop completes
    // the struct.
    for (float value : {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, layout.x, 8.0f, 9.0f}) {
        PutReal(&bytes, value);
    }
    PutWord(&bytes, 0);
    // Both paddings are adjacent, so one run of filler serves for both.
    bytes.insert(bytes.end(), layout.structPadding + layout.matrixPadding, 0xCD);
    PutWord(&bytes, kMarker);
    return bytes;
}

using ChunkBodyMatrixTest = Toolkit2DTest;

TEST_F(ChunkBodyMatrixTest, EveryLayoutOfAMatrixChunkReadsItsRowsAndLeavesTheBodyInStep)
{
    // The values follow the order of Layout's fields: the two flags, then the struct's padding,
    // then the matrix chunk's.
    const Layout layouts[] = {
        {"as written"},
        {"another chunk first", true},
        {"another chunk before the struct", false, true},
        {"a longer struct", false, false, 8},
        {"bytes after the struct", false, false, 0, 12},
        {"all of them", true, true, 4, 4},
    };
    for (const Layout& layout : layouts) {
        const Bytes bytes = MatrixChunk(layout);
        const bool inStep = ReadBytes(bytes, [&](Stream* stream) {
            ChunkBody body{stream, static_cast<std::uint32_t>(bytes.size()), false};
            Matrix matrix{};
            std::int32_t marker = 0;
            // The marker is found only if the reader skipped the extras to the byte. With 12 bytes
            // after the struct, a reader stopping at the struct's end would get 0xCDCDCDCD
            // instead.
            const bool read = ChunkBodyReadMatrix(&body, &matrix) && ChunkBodyReadInt32(&body, &marker, 1);
            EXPECT_EQ(matrix.pos.x, 7.0f) << layout.what;
            EXPECT_EQ(matrix.pos.z, 9.0f) << layout.what;
            EXPECT_EQ(matrix.up.y, 1.0f) << layout.what;
            return read && static_cast<std::uint32_t>(marker) == kMarker && body.left == 0;
        });
        EXPECT_TRUE(inStep) << layout.what;
    }
}

TEST_F(ChunkBodyMatrixTest, BrokenMatrixChunksAreRefused)
{
    Layout structPastChunk{"a struct claiming more than its matrix chunk"};
    // The matrix chunk has room for a struct of kMatrixStructSize only, so this claim runs 4 bytes
    // past its end.
    structPastChunk.structSizeClaim = kMatrixStructSize + 4;
    Layout shortStruct{"a struct shorter than a matrix"};
    shortStruct.structSizeClaim = kMatrixStructSize - 4;
    Layout oldStruct{"a struct of an unknown version"};
    oldStruct.structVersion = kChunkOldestVersion - 1;
    Layout infinite{"a row that is not finite"};
    infinite.x = std::numeric_limits<float>::infinity();
    for (const Layout& layout : {structPastChunk, shortStruct, oldStruct, infinite}) {
        const Bytes bytes = MatrixChunk(layout);
        const bool read = ReadBytes(bytes, [&](Stream* stream) {
            ChunkBody body{stream, static_cast<std::uint32_t>(bytes.size()), false};
            Matrix matrix{};
            const bool matrixRead = ChunkBodyReadMatrix(&body, &matrix);
            // The false result alone is not enough: the body must also remember the failure.
            EXPECT_TRUE(body.failed) << layout.what;
            return matrixRead;
        });
        EXPECT_FALSE(read) << layout.what;
        EXPECT_NE(TakeError().code, kErrorNone) << layout.what;
    }
}

}  // namespace
}  // namespace ox::test
