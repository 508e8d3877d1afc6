// Copies between images, depth conversion and alpha masks.

#include <algorithm>
#include <cstring>

#include "engine/core/error.h"
#include "engine/core/image.h"

namespace ox {

namespace {

bool Palettised(std::int32_t depth)
{
    return depth == 4 || depth == 8;
}

std::uint8_t Brightest(const ColorRGBA& color)
{
    return std::max({color.red, color.green, color.blue});
}

// The cast comes before adding x, so x counts 4-byte pixels: x = 3 is 12 bytes into the row. Only
// meaningful at depth 32.
ColorRGBA* Pixel32(const Image* image, std::int32_t x, std::int32_t y)
{
    return reinterpret_cast<ColorRGBA*>(ImageRow(image, y)) + x;
}

// Copies read dst.width x dst.height pixels of the source, so it must be at least that large.
bool SourceCoversDestination(const Image* destination, const Image* source)
{
    if (destination->pixels == nullptr || source->pixels == nullptr) {
        ErrorReport(kPluginIdCore, kErrorInvalidArgument);
        return false;
    }
    // A larger source is accepted; its extra columns and rows are ignored.
    if (source->width < destination->width || source->height < destination->height) {
        ErrorReport(kPluginIdCore, kErrorImageSizesDiffer);
        return false;
    }
    return true;
}

// A 4-bit pixel byte means its low four bits, as ImagePaletteColor reads it.
constexpr std::uint8_t kFourBitIndexMask = 0x0F;

// The 16 entries fill the front of the 8-bit palette and the rest is cleared, so that nothing of
// the destination's old palette stays behind.
void CopyFourBitPalette(Image* destination, const Image* source)
{
    // Counted in entries: 16 entries, or 64 bytes, are copied, and entries 16 to 255 are cleared.
    const std::size_t copied = static_cast<std::size_t>(ImagePaletteEntries(4));
    std::memcpy(destination->palette, source->palette, copied * sizeof(ColorRGBA));
    std::fill(destination->palette + copied, destination->palette + ImagePaletteEntries(8), ColorRGBA{0, 0, 0, 0});
}

bool HasPaletteIfPalettised(const Image* image)
{
    if (Palettised(image->depth) && image->palette == nullptr) {
        ErrorReport(kPluginIdCore, kErrorInvalidArgument);
        return false;
    }
    return true;
}

// A palettised image is made 32-bit through its palette, keeping its gamma flag.
Image* MakeTrueColor(Image* image)
{
    Image* copy = ImageCreate(image->width, image->height, image->depth);
    if (copy == nullptr) {
        return nullptr;
    }
    Image* converted = nullptr;
    // The indices and palette are saved in a second image first, because the original block has to
    // go before the 32-bit pixels can take its place.
    if (ImageAllocatePixels(copy) != nullptr && ImageCopy(copy, image) != nullptr) {
        ImageFreePixels(image);
        // Changed between freeing and allocating, since the new stride and the absence of a
        // palette both follow from the depth.
        image->depth = 32;
        if (ImageAllocatePixels(image) != nullptr) {
            converted = ImageCopy(image, copy);
        }
    }
    // The temporary image is released whether or not the conversion succeeded.
    ImageDestroy(copy);
    return converted;
}

ColorRGBA MaskColor(const Image* mask, std::int32_t x, std::int32_t y)
{
    const std::uint8_t* row = ImageRow(mask, y);
    return mask->depth == 32 ? *Pixel32(mask, x, y) : ImagePaletteColor(mask, row[x]);
}

}  // namespace

// In a palettised image only the palette changes, so pixels with the same index share their alpha.
// A colour of 200, 10, 50 gets alpha 200. An image lacking the palette or pixels it needs is
// returned unchanged, without an error.
Image* ImageMakeMask(Image* image)
{
    if (Palettised(image->depth) && image->palette != nullptr) {
        for (std::int32_t i = 0; i < ImagePaletteEntries(image->depth); ++i) {
            image->palette[i].alpha = Brightest(image->palette[i]);
        }
    } else if (image->depth == 32 && image->pixels != nullptr) {
        for (std::int32_t y = 0; y < image->height; ++y) {
            for (std::int32_t x = 0; x < image->width; ++x) {
                ColorRGBA* pixel = Pixel32(image, x, y);
                pixel->alpha = Brightest(*pixel);
            }
        }
    }
    return image;
}

// Every check on sizes, depths, pixels and palettes comes before the conversion, so a call refused
// by them leaves the image as it was.
Image* ImageApplyMask(Image* image, const Image* mask)
{
    if (image->width != mask->width || image->height != mask->height) {
        ErrorReport(kPluginIdCore, kErrorImageSizesDiffer);
        return nullptr;
    }
    if ((!Palettised(image->depth) && image->depth != 32) || (!Palettised(mask->depth) && mask->depth != 32)) {
        ErrorReport(kPluginIdCore, kErrorImageFormatNotSupported);
        return nullptr;
    }
    if (image->pixels == nullptr || mask->pixels == nullptr || !HasPaletteIfPalettised(mask) ||
        !HasPaletteIfPalettised(image)) {
        ErrorReport(kPluginIdCore, kErrorInvalidArgument);
        return nullptr;
    }
    // Pixels sharing a palette entry could not hold different alphas, hence the change to 32-bit
    // before the mask is applied.
    if (Palettised(image->depth) && MakeTrueColor(image) == nullptr) {
        return nullptr;
    }
    for (std::int32_t y = 0; y < image->height; ++y) {
        for (std::int32_t x = 0; x < image->width; ++x) {
            Pixel32(image, x, y)->alpha = MaskColor(mask, x, y).alpha;
        }
    }
    return image;
}

Image* ImageCopy(Image* destination, const Image* source)
{
    const int copied = destination->depth == source->depth ? ImageCopySameDepth(destination, source)
                                                           : ImageConvertDepth(destination, source);
    if (copied == 0) {
        return nullptr;
    }
    // Only the gamma bit is taken from the source; the destination's ownership bit must survive,
    // as it describes its own block.
    destination->flags = (destination->flags & ~kImageGammaCorrected) | (source->flags & kImageGammaCorrected);
    return destination;
}

// Row sizes come from the destination's depth alone, so the caller must ensure that the depths
// match, as ImageCopy does.
int ImageCopySameDepth(Image* destination, const Image* source)
{
    if (!SourceCoversDestination(destination, source)) {
        return 0;
    }
    // A palette missing on either side is not an error here; the indices are still copied.
    if (destination->palette != nullptr && source->palette != nullptr && Palettised(destination->depth)) {
        std::memcpy(destination->palette, source->palette, ImagePaletteEntries(destination->depth) * sizeof(ColorRGBA));
    }
    // Counts pixel bytes rather than the stride, so the two images may have different strides and
    // the destination's padding is not written. At depth 32, 5 pixels make 20 bytes.
    const std::size_t rowBytes = static_cast<std::size_t>((destination->depth + 7) / 8) * destination->width;
    for (std::int32_t y = 0; y < destination->height; ++y) {
        std::memcpy(ImageRow(destination, y), ImageRow(source, y), rowBytes);
    }
    return 1;
}

// Handles 4 to 8, 4 to 32 and 8 to 32 bits; any other pair is reported as unsupported, including
// equal depths, which ImageCopy sends elsewhere.
int ImageConvertDepth(Image* destination, const Image* source)
{
    const bool fourToEight = source->depth == 4 && destination->depth == 8;
    const bool toTrueColor = Palettised(source->depth) && destination->depth == 32;
    if (!fourToEight && !toTrueColor) {
        ErrorReport(kPluginIdCore, kErrorImageFormatNotSupported);
        return 0;
    }
    // The source is palettised in each accepted case and so always needs its palette; the
    // destination needs one only when it receives the 16 entries.
    if (!SourceCoversDestination(destination, source) || !HasPaletteIfPalettised(source) ||
        (fourToEight && !HasPaletteIfPalettised(destination))) {
        return 0;
    }
    if (fourToEight) {
        CopyFourBitPalette(destination, source);
    }
    for (std::int32_t y = 0; y < destination->height; ++y) {
        const std::uint8_t* indices = ImageRow(source, y);
        for (std::int32_t x = 0; x < destination->width; ++x) {
            if (fourToEight) {
                // Stray high bits are dropped, because the 8-bit image would use the whole byte:
                // 0x2F is stored as 0x0F, where 0x2F would select a cleared entry.
                ImageRow(destination, y)[x] = indices[x] & kFourBitIndexMask;
            } else {
                *Pixel32(destination, x, y) = ImagePaletteColor(source, indices[x]);
            }
        }
    }
    return 1;
}

}  // namespace ox
