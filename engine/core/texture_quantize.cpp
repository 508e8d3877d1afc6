/*
 * Turns images into 4-bit or 8-bit ones through the palette quantizer. The order is fixed: the
 * quantizer is started, fed every image that is to share the palette, asked for the palette, and
 * only then used to match pixels. A set of mip levels goes through one quantizer so that a single
 * palette serves them all, while a lone image gets a palette of its own.
 */
#include "engine/core/texture_quantize.h"

#include <cstring>
#include <memory>
#include <new>

#include "engine/core/palette_quantizer.h"
#include "engine/core/texture_read.h"

namespace ox {

namespace {

struct QuantizerDeleter {
    void operator()(PaletteQuantizer* quantizer) const
    {
        PaletteQuantizerDeInit(quantizer);
        delete quantizer;
    }
};
using QuantizerPointer = std::unique_ptr<PaletteQuantizer, QuantizerDeleter>;

QuantizerPointer StartQuantizer()
{
    auto* quantizer = new (std::nothrow) PaletteQuantizer{};
    if (quantizer == nullptr) {
        return nullptr;
    }
    if (PaletteQuantizerInit(quantizer) == 0) {
        // Deleted directly, because the smart pointer's deleter would also shut down a quantizer
        // that never started.
        delete quantizer;
        return nullptr;
    }
    return QuantizerPointer(quantizer);
}

// Needs at least one image. With a count of 1 it only tells whether that image already has a
// palette of the wanted size.
bool PalettesEqual(Image* const* images, std::int32_t count, std::int32_t entries)
{
    // A palette of another size (a 4-bit image for an 8-bit raster) is made anew, never copied.
    if (images[0]->palette == nullptr || ImagePaletteEntries(images[0]->depth) != entries) {
        return false;
    }
    for (std::int32_t i = 1; i < count; ++i) {
        if (images[i]->palette == nullptr || images[i]->depth != images[0]->depth ||
            std::memcmp(images[i]->palette, images[0]->palette, entries * sizeof(ColorRGBA)) != 0) {
            return false;
        }
    }
    return true;
}

}  // namespace

// The quantizer must have made this palette beforehand, as the indices come from the one and the
// stored colours from the other. The caller owns the result.
Image* TextureMatchImage(const PaletteQuantizer* quantizer, const ColorRGBA* palette, const Image* source,
                         std::int32_t depth)
{
    Image* matched = ImageCreate(source->width, source->height, depth);
    if (matched == nullptr || ImageAllocatePixels(matched) == nullptr) {
        if (matched != nullptr) {
            ImageDestroy(matched);
        }
        return nullptr;
    }
    PaletteQuantizerMatchImage(matched->pixels, matched->stride, depth, 0, quantizer, source);
    std::memcpy(matched->palette, palette, ImagePaletteEntries(depth) * sizeof(ColorRGBA));
    // The colours come from the source, so the mark that they are gamma corrected has to go with
    // them.
    matched->flags |= source->flags & kImageGammaCorrected;
    return matched;
}

Image* TextureRequantizeImage(const Image* source, std::int32_t depth)
{
    QuantizerPointer quantizer = StartQuantizer();
    if (quantizer == nullptr || PaletteQuantizerAddImage(quantizer.get(), source, 1.0f) == nullptr) {
        return nullptr;
    }
    ColorRGBA palette[kPaletteQuantizerMaxColors];
    PaletteQuantizerMakePalette(palette, ImagePaletteEntries(depth), quantizer.get());
    return TextureMatchImage(quantizer.get(), palette, source, depth);
}

int TextureQuantizeLevels(ColorRGBA* palette, Image* keep, Image** images, std::int32_t count, std::int32_t depth)
{
    const std::int32_t entries = ImagePaletteEntries(depth);
    if (count <= 0 || entries == 0) {
        return 0;
    }
    // Levels that already share a fitting palette stay as they are, and only the palette is handed
    // out.
    if (PalettesEqual(images, count, entries)) {
        std::memcpy(palette, images[0]->palette, entries * sizeof(ColorRGBA));
        return 1;
    }
    QuantizerPointer quantizer = StartQuantizer();
    if (quantizer == nullptr) {
        return 0;
    }
    for (std::int32_t i = 0; i < count; ++i) {
        if (PaletteQuantizerAddImage(quantizer.get(), images[i], 1.0f) == nullptr) {
            return 0;
        }
    }
    PaletteQuantizerMakePalette(palette, entries, quantizer.get());
    for (std::int32_t i = 0; i < count; ++i) {
        Image* matched = TextureMatchImage(quantizer.get(), palette, images[i], depth);
        if (matched == nullptr) {
            return 0;
        }
        // A replaced image is freed unless it is the one to keep. If matching fails at slot 2,
        // slots 0 and 1 hold new images and the rest their old ones, so the caller can still
        // destroy the whole array.
        if (images[i] != keep) {
            ImageDestroy(images[i]);
        }
        images[i] = matched;
    }
    return 1;
}

}  // namespace ox
