#pragma once
// BMP image files (plug-in 0x19d): the reader the game registers for "bmp", and the writer of its
// screenshots. Files are opened by name through the engine's file streams.

#include <cstdint>

#include "engine/core/image.h"

namespace ox {

constexpr std::int32_t kPluginIdBMPImageFiles = 0x19d;

// The longest side read, as the DDS reader's: run-length data may end the bitmap after a few bytes
// and leave the rest blank, so the file's size does not bound the image.
constexpr std::int32_t kBMPLargestSide = 16384;

// A new image of depth 4 (1 and 4 bits a pixel), 8 (8 bits) or 32 (15, 16, 24 and 32 bits), or null
// with the engine error set. Rows stored top row first (a negative height) are refused, and so is a
// side longer than kBMPLargestSide.
Image* ImageReadBMP(const char* path);

// Writes a palettised image as 4 or 8 bits a pixel with its whole palette, any other as 24 bits,
// bottom row first. The image, or null when the file cannot be opened or a write fails.
Image* ImageWriteBMP(Image* image, const char* path);

// Converts one file row of that many bits a pixel into image row y; false (with the engine error
// set) for a bit count it cannot convert. The row holds at least one file row of the image's width.
bool BMPRowToImage(Image* image, std::int32_t y, const std::uint8_t* row, std::int32_t bitsPerPixel);

// Converts image row y into a file row of 4, 8 or 24 bits a pixel, padded with zero bytes to a
// multiple of 4; returns its size (BMPRowSize).
std::uint32_t BMPWriteRow(const Image* image, std::int32_t y, std::int32_t bitsPerPixel, std::uint8_t* row);

// Bytes of one file row: whole bytes of the pixels, rounded up to a multiple of 4. Pixels of 15 bits
// are stored in 16-bit words.
std::uint64_t BMPRowSize(std::int32_t width, std::int32_t bitsPerPixel);

}  // namespace ox
