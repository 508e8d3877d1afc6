/*
 * Decodes a PNG stream into a new image, with the library writing straight into the image's rows.
 * ImageReadPNG opens the stream and creates the library's structures, DecodeGuarded arms the error
 * return, and Decode reads the header, settles the row layout and then reads the pixels. All of
 * them work on one PNGRead, which Release takes apart on success and failure alike.
 */
#include <csetjmp>

#include "engine/core/error.h"
#include "engine/core/memory.h"
#include "engine/core/stream.h"
#include "engine/toolkits/png_image_file.h"

namespace ox {

namespace {

constexpr MemoryHint kHintRowPointers = kMemoryHintTemporary | kPluginIdPNGImageFiles;

// Everything the read makes, kept outside the function that arms the library's error return, so
// that nothing it needs afterwards lives in a frame the library jumps across.
struct PNGRead {
    Stream* stream;
    png_structp png;
    png_infop info;
    Image* image;
    png_bytep* rows;
};

// Also serves a read that stopped halfway: members not yet made are still null, and an image is
// destroyed only while the read still owns it.
void Release(PNGRead* read)
{
    png_destroy_read_struct(&read->png, &read->info, nullptr);
    MemoryFree(read->rows);
    if (read->image != nullptr) {
        ImageDestroy(read->image);
    }
    StreamClose(read->stream, nullptr);
}

// Asks the library for one row layout the image can hold; 0 for a colour type it does not know.
std::int32_t RequestImageDepth(png_structp png, int colourType, int bitDepth)
{
    switch (colourType) {
    case PNG_COLOR_TYPE_GRAY:
        if (bitDepth < 8) {
            // Samples are scaled to the full range, so a 2-bit sample of 1 becomes 85 and fits the
            // grey ramp that FillPalette lays down.
            png_set_expand_gray_1_2_4_to_8(png);
        }
        return 8;
    case PNG_COLOR_TYPE_RGB:
        // Adds a fourth byte of 255 after each RGB triple, which makes the pixel opaque RGBA.
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
        return 32;
    case PNG_COLOR_TYPE_PALETTE:
        if (bitDepth < 8) {
            // Unpacks 1, 2 and 4-bit indices to one byte each, so a depth 4 row also takes one
            // byte per pixel.
            png_set_packing(png);
            return 4;
        }
        return 8;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        png_set_gray_to_rgb(png);
        return 32;
    case PNG_COLOR_TYPE_RGB_ALPHA:
        return 32;
    default:
        return 0;
    }
}

// A grey ramp, overlaid by the file's palette and its transparency where it has them.
void FillPalette(png_structp png, png_infop info, Image* image)
{
    const int entries = ImagePaletteEntries(image->depth);
    for (int j = 0; j < entries; ++j) {
        const auto level = static_cast<std::uint8_t>(j);
        image->palette[j] = ColorRGBA{level, level, level, 255};
    }
    png_colorp colours = nullptr;
    int colourCount = 0;
    if (png_get_valid(png, info, PNG_INFO_PLTE) != 0 && png_get_PLTE(png, info, &colours, &colourCount) != 0) {
        // Bounded by both counts: with a file palette of 3 colours, entries from 3 on keep their
        // ramp value, and surplus colours are dropped.
        for (int j = 0; j < colourCount && j < entries; ++j) {
            image->palette[j].red = colours[j].red;
            image->palette[j].green = colours[j].green;
            image->palette[j].blue = colours[j].blue;
        }
    }
    png_bytep alphas = nullptr;
    int alphaCount = 0;
    // Only for palette images does this chunk hold one alpha per entry; for other colour types it
    // names a single transparent colour. Entries past its end stay at 255.
    if (png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE && png_get_valid(png, info, PNG_INFO_tRNS) != 0 &&
        png_get_tRNS(png, info, &alphas, &alphaCount, nullptr) != 0) {
        for (int j = 0; j < alphaCount && j < entries; ++j) {
            image->palette[j].alpha = alphas[j];
        }
    }
}

bool MakeImage(PNGRead* read, std::int32_t depth)
{
    png_structp png = read->png;
    const png_uint_32 height = png_get_image_height(png, read->info);
    read->image = ImageCreate(static_cast<std::int32_t>(png_get_image_width(png, read->info)),
                              static_cast<std::int32_t>(height), depth);
    if (read->image == nullptr || ImageAllocatePixels(read->image) == nullptr) {
        return false;
    }
    // The library writes this many bytes through each row pointer, so a row longer than the stride
    // would run into the next one or past the pixels. The figure is valid only after
    // png_read_update_info.
    if (png_get_rowbytes(png, read->info) > static_cast<png_size_t>(read->image->stride)) {
        ErrorReport(kPluginIdPNGImageFiles, kErrorImageFormatNotSupported);
        return false;
    }
    read->rows = static_cast<png_bytep*>(MemoryAlloc(sizeof(png_bytep) * height, kHintRowPointers));
    if (read->rows == nullptr) {
        ErrorReport(kPluginIdPNGImageFiles, kErrorOutOfMemory);
        return false;
    }
    for (png_uint_32 y = 0; y < height; ++y) {
        read->rows[y] = ImageRow(read->image, static_cast<std::int32_t>(y));
    }
    if (read->image->palette != nullptr) {
        FillPalette(png, read->info, read->image);
    }
    return true;
}

bool Decode(PNGRead* read)
{
    png_structp png = read->png;
    png_set_read_fn(png, read->stream, &PNGStreamRead);
    png_read_info(png, read->info);
    // The conversions, this one and those of RequestImageDepth, have to be requested after the
    // header is read and before png_read_update_info, which works out the final row size from
    // them.
    png_set_strip_16(png);
    const std::int32_t depth =
        RequestImageDepth(png, png_get_color_type(png, read->info), png_get_bit_depth(png, read->info));
    if (depth == 0) {
        ErrorReport(kPluginIdPNGImageFiles, kErrorImageFormatNotSupported);
        return false;
    }
    // Lets png_read_image run all the passes of an interlaced file over the same rows.
    png_set_interlace_handling(png);
    png_read_update_info(png, read->info);
    if (!MakeImage(read, depth)) {
        return false;
    }
    png_read_image(png, read->rows);
    // Reads on to the closing chunk, so a file cut off after its pixels still fails.
    png_read_end(png, nullptr);
    return true;
}

// Any error the library raises while decoding lands here.
bool DecodeGuarded(PNGRead* read)
{
    // Returns 0 when armed and nonzero when the library jumps back, for instance after
    // PNGStreamRead reports a short read. The read pointer is not changed in between, so it is
    // still valid then.
    if (setjmp(png_jmpbuf(read->png)) != 0) {
        ErrorReport(kPluginIdPNGImageFiles, kErrorImageFormatNotSupported);
        return false;
    }
    return Decode(read);
}

}  // namespace

Image* ImageReadPNG(const char* path)
{
    if (path == nullptr) {
        ErrorReport(kPluginIdPNGImageFiles, kErrorInvalidArgument);
        return nullptr;
    }
    PNGRead read{StreamOpen(kStreamTypeFileName, kStreamAccessRead, path), nullptr, nullptr, nullptr, nullptr};
    if (read.stream == nullptr) {
        return nullptr;
    }
    read.png =
        png_create_read_struct_2(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr, nullptr, &PNGMalloc, &PNGFree);
    // Stays null when png is null, so the one test below covers both failures.
    read.info = read.png != nullptr ? png_create_info_struct(read.png) : nullptr;
    if (read.info == nullptr) {
        ErrorReport(kPluginIdPNGImageFiles, kErrorOutOfMemory);
        Release(&read);
        return nullptr;
    }
    if (!DecodeGuarded(&read)) {
        Release(&read);
        return nullptr;
    }
    Image* image = read.image;
    // Takes the image out of the read, so that Release frees everything else and the caller
    // becomes its owner.
    read.image = nullptr;
    Release(&read);
    return image;
}

}  // namespace ox
