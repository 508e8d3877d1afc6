#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/image.h"

namespace ox::fuzz {

using ImageFileRead = Image* (*)(const char* path);
using ImageFileWrite = Image* (*)(Image* image, const char* path);

// Hands the bytes to the reader as the file "input" of a temp folder served as the default file
// system, on an engine whose memory refuses blocks above 64 MB, so that sizes from the file reach
// the refusals rather than the fuzzer's memory limit. An image read is written back with the writer
// and read again; the program aborts when the copy differs.
void CheckImageFile(const std::uint8_t* data, std::size_t size, ImageFileRead read, ImageFileWrite write);

}  // namespace ox::fuzz
