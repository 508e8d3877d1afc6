#pragma once
// Reading the fixed record that heads many chunk bodies: its struct chunk (type 1).

#include <cstdint>

#include "engine/core/stream.h"

namespace ox {

// Finds the next struct chunk and reads the first length bytes of its body as 32-bit words; any
// further struct bytes are skipped. A struct shorter than the record would make the read run into
// whatever follows it, so it is refused with a read error. The out count is the struct chunk's size
// with its header.
Stream* StreamReadStructChunk(Stream* stream, void* words, std::uint32_t length, std::uint32_t* bytesRead);

}  // namespace ox
