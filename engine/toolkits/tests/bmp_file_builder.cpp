/*
 * Assembles the bytes of a BMP in memory, field by field in file order, for tests to write to
 * disk. Nothing checks that the fields agree with each other or with the data, so the same builder
 * gives valid and broken files.
 */
#include "engine/toolkits/tests/bmp_file_builder.h"

#include <algorithm>

namespace ox::testing {

namespace {

// Low half first gives little-endian order: 0x01020304 is stored as 04 03 02 01.
void Put32(std::vector<std::uint8_t>& bytes, std::uint32_t value)
{
    Put16(bytes, value & 0xFFFF);
    Put16(bytes, value >> 16);
}

}  // namespace

void Put16(std::vector<std::uint8_t>& bytes, std::uint32_t value)
{
    bytes.push_back(static_cast<std::uint8_t>(value));
    bytes.push_back(static_cast<std::uint8_t>(value >> 8));
}

void Append(std::vector<std::uint8_t>& bytes, const std::vector<std::uint8_t>& more)
{
    bytes.insert(bytes.end(), more.begin(), more.end());
}

std::vector<std::uint8_t> BuildBMP(const BMPFile& file)
{
    // With a 40-byte header and 256 four-byte entries the pixels start at 14 + 40 + 1024 = 1078.
    const std::uint64_t natural = 14 + file.headerSize + file.palette.size() + file.gap.size();
    const auto offset = static_cast<std::uint32_t>(file.pixelOffset >= 0 ? file.pixelOffset : natural);
    std::vector<std::uint8_t> bytes{'B', 'M'};
    Put32(bytes, 0);
    Put32(bytes, 0);
    Put32(bytes, offset);
    Put32(bytes, file.headerSize);
    if (file.headerSize == 12) {
        Put16(bytes, static_cast<std::uint32_t>(file.width));
        Put16(bytes, static_cast<std::uint32_t>(file.height));
        Put16(bytes, 1);
        Put16(bytes, file.bits);
    } else {
        Put32(bytes, static_cast<std::uint32_t>(file.width));
        Put32(bytes, static_cast<std::uint32_t>(file.height));
        Put16(bytes, 1);
        Put16(bytes, file.bits);
        Put32(bytes, file.compression);
        Put32(bytes, 0);
        Put32(bytes, 0);
        Put32(bytes, 0);
        Put32(bytes, file.coloursUsed);
        Put32(bytes, 0);
        // A header size of 14 cuts the fields just before the bit count, while 108 pads them with
        // zeros.
        bytes.resize(14 + std::max<std::uint32_t>(file.headerSize, 4));
    }
    Append(bytes, file.palette);
    Append(bytes, file.gap);
    Append(bytes, file.pixels);
    return bytes;
}

Channels PaletteColour(int i)
{
    // For i from 0 to 255 the three colours always differ, so swapped channels show up.
    return Channels{i, 255 - i, i ^ 0x55, 255};
}

std::vector<std::uint8_t> BMPPalette(int count, int entrySize)
{
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < count; ++i) {
        const Channels colour = PaletteColour(i);
        bytes.insert(bytes.end(), {static_cast<std::uint8_t>(colour[2]), static_cast<std::uint8_t>(colour[1]),
                                   static_cast<std::uint8_t>(colour[0])});
        if (entrySize == 4) {
            // Not 255, so a reader that took this byte for alpha would fail the comparison.
            bytes.push_back(0x77);
        }
    }
    return bytes;
}

}  // namespace ox::testing
