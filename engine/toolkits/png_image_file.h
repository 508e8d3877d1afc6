#pragma once
// PNG image files (plug-in 0x10d) through the PNG library: the reader the game registers for "png",
// and a writer. Files are opened by name through the engine's file streams.

#include <cstdint>

#include <png.h>

#include "engine/core/image.h"

namespace ox {

constexpr std::int32_t kPluginIdPNGImageFiles = 0x10d;

// A new image: grey becomes depth 8 with a grey-ramp palette, a palette of up to 4 bits depth 4, of
// 8 bits depth 8, colour and grey with alpha depth 32; 16-bit samples are reduced to 8 bits. Null
// with the engine error set when the file cannot be opened or decoded.
Image* ImageReadPNG(const char* path);

// Depth 4 and 8 as palette images (with the palette's alpha as transparency), depth 32 as RGBA. The
// image, or null with the engine error set.
Image* ImageWritePNG(Image* image, const char* path);

// What the PNG library is handed: its data functions over the engine stream in its io pointer, and
// its memory functions over the engine's.
void PNGStreamRead(png_structp png, png_bytep data, png_size_t length);
void PNGStreamWrite(png_structp png, png_bytep data, png_size_t length);
void PNGStreamFlush(png_structp png);
png_voidp PNGMalloc(png_structp png, png_alloc_size_t size);
void PNGFree(png_structp png, png_voidp block);

}  // namespace ox
