#pragma once

#include <png.h>

#include <cstdint>
#include <vector>

namespace ox::testing {

// A PNG made by the PNG library from rows as the file stores them (packed samples, 16-bit samples
// most significant byte first).
struct PNGFile {
    png_uint_32 width = 1;
    png_uint_32 height = 1;
    int bitDepth = 8;
    int colourType = PNG_COLOR_TYPE_RGB;
    bool interlaced = false;
    std::vector<std::vector<std::uint8_t>> rows;
    std::vector<png_color> palette;
    std::vector<std::uint8_t> alphas;  // tRNS of a palette file
};

// The file's bytes; empty when the library refused the description.
std::vector<std::uint8_t> BuildPNG(const PNGFile& file);

// Rewrites the width field of the header chunk and its checksum.
void SetPNGWidth(std::vector<std::uint8_t>& bytes, std::uint32_t width);

}  // namespace ox::testing
