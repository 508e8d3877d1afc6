#pragma once
// Typed transfers of 32-bit integers, 16-bit integers and 32-bit floats. Stream data is
// little-endian like the host, so the bytes are copied unchanged; lengths are in bytes.

#include <cstdint>

#include "engine/core/stream.h"

namespace ox {

// Null unless every byte arrived: a value read in part is never handed on. A short read records
// the stream's error (end of stream) or else a read error.
Stream* StreamReadInt32(Stream* stream, void* buffer, std::uint32_t length);
Stream* StreamReadInt16(Stream* stream, void* buffer, std::uint32_t length);
Stream* StreamReadReal(Stream* stream, void* buffer, std::uint32_t length);

Stream* StreamWriteInt32(Stream* stream, const void* buffer, std::uint32_t length);
Stream* StreamWriteInt16(Stream* stream, const void* buffer, std::uint32_t length);
// Writes in pieces of at most 256 bytes; null on the first failed piece.
Stream* StreamWriteReal(Stream* stream, const void* buffer, std::uint32_t length);

}  // namespace ox
