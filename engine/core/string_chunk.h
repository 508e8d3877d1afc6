#pragma once
// String chunks: type 2 holds the bytes, a terminating zero and zero padding to a multiple of 4;
// type 19 holds 16-bit units of which readers keep the low byte.

#include <cstdint>

#include "engine/core/stream.h"

namespace ox {

// The body size of the string's chunk; null counts as the empty string.
std::uint32_t StringStreamGetSize(const char* string);
// Writes header and body; returns the string (or "" for null), or null on failure.
const char* StreamWriteString(const char* string, Stream* stream);
// Reads the next string chunk, skipping other chunks before it. With a buffer, the body must fit in
// its capacity; without one, the string is allocated (free it with StringFree). A body without a
// terminating zero is refused like one that does not fit; a refused caller's buffer holds "".
char* StreamReadString(char* buffer, std::uint32_t capacity, Stream* stream);
int StringFree(char* string);

}  // namespace ox
