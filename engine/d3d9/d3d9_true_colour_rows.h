#pragma once
// Rows of 32-bit image pixels (red, green, blue, alpha bytes) written as A8R8G8B8 words, the layout
// the most common textures take: red and blue change places, many pixels a step.

#include <cstdint>

namespace ox {

// Writes width words to out from width image pixels at in, each word's alpha OR-ed with alphaBits
// (0xFF000000 gives X8R8G8B8 words). The rows may be at any alignment; they must not overlap.
void D3D9WriteRowAsWords8888(std::uint8_t* out, const std::uint8_t* in, std::int32_t width, std::uint32_t alphaBits);

}  // namespace ox
