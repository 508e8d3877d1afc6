#pragma once

#include <cstdint>
#include <vector>

#include "engine/toolkits/tests/image_file_fixture.h"

namespace ox::testing {

// What a hand-made BMP holds: header fields, then the palette bytes, a gap, and the pixel bytes.
struct BMPFile {
    std::int32_t width = 1;
    std::int32_t height = 1;
    std::uint16_t bits = 24;
    std::uint32_t headerSize = 40;  // 12 gives a core header; others the info header cut or padded to it
    std::uint32_t compression = 0;
    std::uint32_t coloursUsed = 0;
    std::vector<std::uint8_t> palette;
    std::vector<std::uint8_t> gap;
    std::vector<std::uint8_t> pixels;
    std::int64_t pixelOffset = -1;  // -1: right after the gap
};

std::vector<std::uint8_t> BuildBMP(const BMPFile& file);

void Put16(std::vector<std::uint8_t>& bytes, std::uint32_t value);
void Append(std::vector<std::uint8_t>& bytes, const std::vector<std::uint8_t>& more);

// Colour i is red i, green 255 - i, blue i xor 0x55, opaque.
Channels PaletteColour(int i);
// The file's entries of those colours: blue, green, red, and a fourth byte in info-header files.
std::vector<std::uint8_t> BMPPalette(int count, int entrySize);

}  // namespace ox::testing
