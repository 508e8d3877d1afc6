/*
 * Encodes an image as a PNG file, handing the image's own rows to the library without copying
 * pixels. ImageWritePNG checks the image before it opens the stream, so a refused image leaves the
 * file untouched. EncodeGuarded then arms the error return around Encode, and Release frees what
 * the PNGWrite holds whatever the result.
 */
#include <csetjmp>

#include "engine/core/error.h"
#include "engine/core/memory.h"
#include "engine/core/stream.h"
#include "engine/toolkits/png_image_file.h"

namespace ox {

namespace {

constexpr MemoryHint kHintRowPointers = kMemoryHintTemporary | kPluginIdPNGImageFiles;
constexpr int kLargestPalette = 256;

// Everything the write makes, kept outside the function that arms the library's error return.
struct PNGWrite {
    const Image* image;
    Stream* stream;
    png_structp png;
    png_infop info;
    png_bytep* rows;
    png_color colours[kLargestPalette];
    png_byte alphas[kLargestPalette];
};

void Release(PNGWrite* write)
{
    png_destroy_write_struct(&write->png, &write->info);
    MemoryFree(write->rows);
    StreamClose(write->stream, nullptr);
}

// Depths 4 and 8 are written as indices, which mean nothing without a palette; depth 32 needs
// none.
bool DepthWritable(const Image* image)
{
    return image->depth == 32 || ((image->depth == 4 || image->depth == 8) && image->palette != nullptr);
}

// The image keeps colour and alpha together, while PNG stores them in two chunks, so each entry is
// split over two arrays.
void SetPalette(PNGWrite* write)
{
    const Image* image = write->image;
    const int entries = ImagePaletteEntries(image->depth);
    for (int j = 0; j < entries; ++j) {
        write->colours[j] = png_color{image->palette[j].red, image->palette[j].green, image->palette[j].blue};
        write->alphas[j] = image->palette[j].alpha;
    }
    png_set_PLTE(write->png, write->info, write->colours, entries);
    png_set_tRNS(write->png, write->info, write->alphas, entries, nullptr);
}

bool Encode(PNGWrite* write)
{
    const Image* image = write->image;
    png_structp png = write->png;
    png_set_write_fn(png, write->stream, &PNGStreamWrite, &PNGStreamFlush);
    const bool palette = image->depth != 32;
    // The bit depth is per sample: a depth 32 image is declared as 8 bits in each of four
    // channels, a palette image with its own 4 or 8 bits per index.
    png_set_IHDR(png, write->info, static_cast<png_uint_32>(image->width), static_cast<png_uint_32>(image->height),
                 palette ? image->depth : 8, palette ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (palette) {
        SetPalette(write);
    }
    png_write_info(png, write->info);
    // Depth 4 rows hold one index per byte, and this has the library pack two into each: 5 pixels
    // become 3 bytes. It follows png_write_info because it acts on the bit depth set by the
    // written header.
    png_set_packing(png);
    write->rows = static_cast<png_bytep*>(
        MemoryAlloc(sizeof(png_bytep) * static_cast<std::size_t>(image->height), kHintRowPointers));
    if (write->rows == nullptr) {
        ErrorReport(kPluginIdPNGImageFiles, kErrorOutOfMemory);
        return false;
    }
    for (std::int32_t y = 0; y < image->height; ++y) {
        write->rows[y] = ImageRow(image, y);
    }
    png_write_image(png, write->rows);
    png_write_end(png, nullptr);
    return true;
}

// Any error the library raises while encoding lands here.
bool EncodeGuarded(PNGWrite* write)
{
    // An error raised in Encode, including a failed PNGStreamWrite, returns here a second time
    // with a nonzero value. The row pointers survive in the PNGWrite, so Release can still free
    // them.
    if (setjmp(png_jmpbuf(write->png)) != 0) {
        ErrorReport(kPluginIdPNGImageFiles, kErrorWrite);
        return false;
    }
    return Encode(write);
}

}  // namespace

Image* ImageWritePNG(Image* image, const char* path)
{
    if (image == nullptr || path == nullptr) {
        ErrorReport(kPluginIdPNGImageFiles, kErrorInvalidArgument);
        return nullptr;
    }
    // Sizes must be positive before Encode casts them to unsigned, where -1 would become
    // 4294967295.
    if (!DepthWritable(image) || image->width <= 0 || image->height <= 0 || image->pixels == nullptr) {
        ErrorReport(kPluginIdPNGImageFiles, kErrorImageFormatNotSupported);
        return nullptr;
    }
    // Starts with every member null, so Release can be called after a failure at any later step.
    PNGWrite write{};
    write.image = image;
    write.stream = StreamOpen(kStreamTypeFileName, kStreamAccessWrite, path);
    if (write.stream == nullptr) {
        return nullptr;
    }
    write.png =
        png_create_write_struct_2(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr, nullptr, &PNGMalloc, &PNGFree);
    write.info = write.png != nullptr ? png_create_info_struct(write.png) : nullptr;
    if (write.info == nullptr) {
        ErrorReport(kPluginIdPNGImageFiles, kErrorOutOfMemory);
        Release(&write);
        return nullptr;
    }
    const bool written = EncodeGuarded(&write);
    Release(&write);
    // Success returns the caller's own image, not a copy, so there is nothing new to destroy.
    return written ? image : nullptr;
}

}  // namespace ox
