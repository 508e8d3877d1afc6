#pragma once
// The matrix chunk (type 13): a struct chunk with the four rows and the orthonormal flags.

#include <cstdint>

#include "engine/core/matrix.h"
#include "engine/core/stream.h"

namespace ox {

// The struct chunk's body: four rows of three floats, then the flags AND 0x3.
struct MatrixStreamStruct {
    Vector3 right;
    Vector3 up;
    Vector3 at;
    Vector3 pos;
    std::uint32_t flags;
};

constexpr std::uint32_t kMatrixStructSize = 52;

std::uint32_t MatrixStreamGetSize(const Matrix* matrix);
// An orthonormal-flagged matrix is written orthonormalised.
const Matrix* MatrixStreamWrite(const Matrix* matrix, Stream* stream);
// Reads the body of a matrix chunk (its header already consumed) into the matrix, or into a new
// one when it is null. The given matrix is untouched when the read fails.
Matrix* MatrixStreamRead(Stream* stream, Matrix* matrix);
// Finds the struct chunk and reads its first 52 bytes; any further struct bytes are skipped. The
// out count is the struct chunk's size with its header.
MatrixStreamStruct* MatrixStreamReadStruct(Stream* stream, MatrixStreamStruct* record, std::uint32_t* bytesRead);
// The rows and flags of a read struct into the matrix, orthonormalised when so flagged.
Matrix* MatrixFromStreamStruct(const MatrixStreamStruct* record, Matrix* matrix);

}  // namespace ox
