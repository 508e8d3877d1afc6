/*
 * Stores a matrix as a struct chunk nested in a matrix chunk, and reads it back. Both directions
 * go through an array of thirteen 32-bit words: twelve row values, then the flags. Reading has two
 * stages, the stream into a plain record and the record into a matrix, so a failed read never
 * reaches the destination. Only the two orthonormal bits travel, and a matrix carrying both is
 * orthonormalised on the way out and again on the way in.
 */
#include "engine/core/matrix_stream.h"

#include <cstring>

#include "engine/core/chunk.h"
#include "engine/core/error.h"
#include "engine/core/stream_typed.h"

namespace ox {

namespace {

constexpr std::uint32_t kStructWords = kMatrixStructSize / 4;
// Counts the nested struct chunk with its header, but not the matrix chunk's own header.
constexpr std::uint32_t kMatrixChunkBodySize = kChunkHeaderSize + kMatrixStructSize;

// Copies the float bits unchanged into words, with no numeric conversion.
void PutRow(std::uint32_t* words, const Vector3& row)
{
    std::memcpy(words, &row.x, 4);
    std::memcpy(words + 1, &row.y, 4);
    std::memcpy(words + 2, &row.z, 4);
}

Vector3 GetRow(const std::uint32_t* words)
{
    Vector3 row;
    std::memcpy(&row.x, words, 4);
    std::memcpy(&row.y, words + 1, 4);
    std::memcpy(&row.z, words + 2, 4);
    return row;
}

}  // namespace

std::uint32_t MatrixStreamGetSize(const Matrix*)
{
    return kMatrixChunkBodySize;
}

const Matrix* MatrixStreamWrite(const Matrix* matrix, Stream* stream)
{
    // Works on a copy, so the caller's matrix is not altered by the orthonormalising.
    Matrix written = *matrix;
    if ((matrix->flags & kMatrixFlagOrthonormal) == kMatrixFlagOrthonormal) {
        MatrixOrthoNormalize(&written, matrix);
    }
    std::uint32_t words[kStructWords];
    PutRow(words, written.right);
    PutRow(words + 3, written.up);
    PutRow(words + 6, written.at);
    PutRow(words + 9, written.pos);
    words[12] = written.flags & kMatrixFlagOrthonormal;
    if (!StreamWriteChunkHeader(stream, kChunkMatrix, kMatrixChunkBodySize, kChunkWriteVersion, kChunkWriteBuild) ||
        !StreamWriteChunkHeader(stream, kChunkStruct, kMatrixStructSize, kChunkWriteVersion, kChunkWriteBuild) ||
        !StreamWrite(stream, words, sizeof words)) {
        ErrorReport(kPluginIdCore, kErrorWrite);
        return nullptr;
    }
    return matrix;
}

// A struct shorter than the record would make the read run into whatever follows it, so it is
// refused like a short read.
MatrixStreamStruct* MatrixStreamReadStruct(Stream* stream, MatrixStreamStruct* record, std::uint32_t* bytesRead)
{
    std::uint32_t size;
    if (!StreamFindChunk(stream, kChunkStruct, &size, nullptr)) {
        return nullptr;
    }
    std::uint32_t words[kStructWords];
    // The size test comes first because the subtraction below is unsigned and would wrap for a
    // short struct. A struct of 60 bytes has 52 read and 8 skipped, which leaves the stream at its
    // end.
    if (size < kMatrixStructSize || !StreamReadReal(stream, words, sizeof words) ||
        !StreamSkip(stream, size - kMatrixStructSize)) {
        ErrorReport(kPluginIdCore, kErrorRead);
        return nullptr;
    }
    record->right = GetRow(words);
    record->up = GetRow(words + 3);
    record->at = GetRow(words + 6);
    record->pos = GetRow(words + 9);
    // Kept unmasked here; MatrixFromStreamStruct drops the other bits.
    record->flags = words[12];
    *bytesRead = size + kChunkHeaderSize;
    return record;
}

Matrix* MatrixStreamRead(Stream* stream, Matrix* matrix)
{
    MatrixStreamStruct record;
    std::uint32_t bytesRead;
    if (!MatrixStreamReadStruct(stream, &record, &bytesRead)) {
        return nullptr;
    }
    // Created only after the read has succeeded, so a bad stream leaves no new matrix behind to
    // destroy.
    Matrix* target = matrix ? matrix : MatrixCreate();
    return target ? MatrixFromStreamStruct(&record, target) : nullptr;
}

Matrix* MatrixFromStreamStruct(const MatrixStreamStruct* record, Matrix* matrix)
{
    matrix->right = record->right;
    matrix->up = record->up;
    matrix->at = record->at;
    matrix->pos = record->pos;
    // Assigned rather than merged, so an identity flag the matrix held before is lost along with
    // its old rows.
    matrix->flags = record->flags & kMatrixFlagOrthonormal;
    if (matrix->flags == kMatrixFlagOrthonormal) {
        MatrixOrthoNormalize(matrix, matrix);
    }
    return matrix;
}

}  // namespace ox
