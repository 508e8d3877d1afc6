#pragma once
// Run-length decoding of BMP pixel data: two-byte runs and absolute runs of bytes, rows from the
// bottom up, with end-of-line and end-of-bitmap escapes.

#include <cstdint>

#include "engine/core/image.h"
#include "engine/core/stream.h"

namespace ox {

// Decodes the image's rows into the row buffer (rowSize bytes, zeroed by the caller) and converts
// each finished row into the image. Bytes a row's runs do not reach keep what the previous row left;
// rows the data never reaches are left as they are. False with the engine error set for a short
// read, a delta escape or a run past the end of the row buffer.
bool BMPReadRunLength(Stream* stream, Image* image, std::int32_t bitsPerPixel, std::uint8_t* row,
                      std::uint32_t rowSize);

}  // namespace ox
