#pragma once
// Images (engine plug-in 0x406): pictures in system memory of depth 4 or 8 (one palette index per
// byte, RGBA palette) or 32 (red, green, blue, alpha bytes).

#include <cstddef>
#include <cstdint>

#include "engine/core/memory.h"
#include "engine/core/plugin_registry.h"

namespace ox {

struct FreeList;
struct ImageFileFormat;

struct ColorRGBA {
    std::uint8_t red;
    std::uint8_t green;
    std::uint8_t blue;
    std::uint8_t alpha;
};

struct Image {
    std::uint32_t flags;
    std::int32_t width;
    std::int32_t height;
    std::int32_t depth;
    std::int32_t stride;
    std::uint8_t* pixels;
    ColorRGBA* palette;  // 2^depth entries for depths 4 and 8, else null
};

constexpr std::uint32_t kImageOwnsPixels = 0x1;
constexpr std::uint32_t kImageGammaCorrected = 0x2;

constexpr std::size_t kImageGammaTableSize = 256;

// The module's area in the engine instance.
struct ImageModule {
    FreeList* images;
    char* path;  // ";"-separated directories, each with its own trailing separator
    std::size_t pathSize;
    std::uint8_t gammaTable[kImageGammaTableSize];
    std::uint8_t inverseGammaTable[kImageGammaTableSize];
    float gamma;
    char* scratch;  // file names are assembled here
    std::size_t scratchSize;
    FreeList* formats;
    ImageFileFormat* firstFormat;  // most recently registered first
};

ImageModule* ImageModuleData();
bool ImageModuleIsOpen();

void* ImageModuleOpen(void* instance, std::int32_t offset, std::int32_t size);
void* ImageModuleClose(void* instance, std::int32_t offset, std::int32_t size);
// Take effect at the next module open.
std::int32_t ImageSetFreeListParams(std::int32_t entriesPerBlock, std::int32_t blocksToReserve);
std::int32_t ImageFormatSetFreeListParams(std::int32_t entriesPerBlock, std::int32_t blocksToReserve);

// A header without pixels; the stride is set by ImageAllocatePixels or by the caller. Null while
// the module is closed (the engine not open) or memory fails.
Image* ImageCreate(std::int32_t width, std::int32_t height, std::int32_t depth);
int ImageDestroy(Image* image);

// The hint of every pixel block.
constexpr MemoryHint kImagePixelsHint = 0x30018;

// One block of rows (stride rounded up to 4 bytes) followed by the palette. A size that is not
// positive or does not fit, or a depth other than 4, 8 or 32, is refused before anything is allocated.
// A block the image owned before is freed once the new one is there.
Image* ImageAllocatePixels(Image* image);
// The bytes of such a block for an image of that size, with its stride; -1 (error reported) when the
// size or depth is refused.
std::int64_t ImagePixelBlockSize(std::int32_t width, std::int32_t height, std::int32_t depth, std::int32_t* stride);
// The image takes over a block of its rows of the stride followed by its palette, made with the
// engine's allocation, freeing a block it owned before.
Image* ImageTakePixels(Image* image, std::uint8_t* pixels, std::int32_t stride);
Image* ImageFreePixels(Image* image);
Image* ImageResize(Image* image, std::int32_t width, std::int32_t height);

// Bytes per row of the given width and depth (rounded up to 4), or -1 when it does not fit.
std::int32_t ImageComputeStride(std::int32_t width, std::int32_t depth);
// Entries of the palette of an image of that depth: 16, 256, or 0 for a depth without one.
std::int32_t ImagePaletteEntries(std::int32_t depth);

// The first byte of row y.
std::uint8_t* ImageRow(const Image* image, std::int32_t y);
// The palette colour of a pixel byte; a depth-4 byte is read through its low four bits, so that a
// stray high nibble never reaches past the 16 entries.
ColorRGBA ImagePaletteColor(const Image* image, std::uint8_t index);

// Alpha of every palette entry (depths 4 and 8) or pixel (32) = the largest of red, green and blue.
Image* ImageMakeMask(Image* image);
// Every pixel takes the alpha of the mask's pixel; palettised images become 32-bit first.
Image* ImageApplyMask(Image* image, const Image* mask);
// Same size; the destination's gamma flag becomes the source's. A 4-bit source gives an 8-bit
// destination its indices and its 16 palette entries, the other entries cleared.
Image* ImageCopy(Image* destination, const Image* source);
int ImageCopySameDepth(Image* destination, const Image* source);
int ImageConvertDepth(Image* destination, const Image* source);

std::int32_t ImageRegisterPlugin(std::int32_t size, std::uint32_t pluginId, PluginObjectConstructor constructor,
                                 PluginObjectDestructor destructor, PluginObjectCopy copy);
std::int32_t ImageGetPluginOffset(std::uint32_t pluginId);

}  // namespace ox
