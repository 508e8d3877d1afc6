#pragma once
// What the scene-object chunk readers share. Model files are outside data: a reader checks every
// count and index against what its chunk can hold before it allocates or indexes, and a refusal
// records a read error.

#include <cstdint>

#include "engine/core/stream.h"

namespace ox {

// Records the read error of a malformed chunk.
void WorldReportMalformed();

// Finds the next struct chunk and reads its whole body into a zeroed record of the given size; a
// struct longer than the record is malformed. The out size is the struct's body size.
Stream* WorldReadStructUpTo(Stream* stream, void* record, std::uint32_t recordSize, std::uint32_t* bodySize);

// False when the stream is known to end before that many more bytes: a chunk cannot claim more
// than the memory or the file that holds it, whatever it makes the reader allocate. Streams whose end
// is not known answer true.
bool StreamMayHold(const Stream* stream, std::uint64_t bytes);

// True when count items of the given size fit in the bytes left; the count must not be negative.
bool CountFits(std::int64_t count, std::uint64_t itemSize, std::uint64_t bytesLeft);

}  // namespace ox
