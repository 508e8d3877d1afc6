/*
 * Builds a new texture from the colours of one texture and the brightness of another as alpha.
 * Both rasters are read into 32-bit images, the mask is brought to the colour's size and applied,
 * and the result becomes a raster and then a texture. The two source textures are left unchanged.
 */
#include "engine/core/texture_combine.h"

#include <cstring>

#include "engine/core/image.h"
#include "engine/core/image_raster.h"
#include "engine/core/image_resample.h"
#include "engine/core/raster.h"
#include "engine/core/texture_read.h"

namespace ox {

namespace {

constexpr std::uint8_t kWhite = 0xFF;
constexpr std::int32_t kCreateGeneratedMipmaps = (kRasterFormatMipmap | kRasterFormatAutoMipmap) << kRasterFormatShift;

Image* NewImage(std::int32_t width, std::int32_t height)
{
    Image* image = ImageCreate(width, height, 32);
    // An image without pixels is destroyed here, so callers get either a usable image or null.
    if (image && !ImageAllocatePixels(image)) {
        ImageDestroy(image);
        return nullptr;
    }
    return image;
}

Image* ImageOfRaster(Raster* raster)
{
    Image* image = NewImage(raster->width, raster->height);
    if (image && !ImageSetFromRaster(image, raster)) {
        ImageDestroy(image);
        return nullptr;
    }
    return image;
}

Image* WhiteImage(std::int32_t width, std::int32_t height)
{
    Image* image = NewImage(width, height);
    if (image) {
        for (std::int32_t y = 0; y < height; ++y) {
            // Four bytes of 0xFF per pixel, written row by row through ImageRow so that no row
            // spacing is assumed.
            std::memset(ImageRow(image, y), kWhite, static_cast<std::size_t>(width) * 4);
        }
    }
    return image;
}

// The colour image with the mask's brightness as alpha; both images are the caller's.
Image* Masked(Image* colour, Image* mask)
{
    // The mask adapts to the colour image: a 64x64 mask on a 128x128 colour is resampled to
    // 128x128.
    if (mask->width != colour->width || mask->height != colour->height) {
        Image* resampled = ImageCreateResampled(mask, colour->width, colour->height);
        if (!resampled) {
            return nullptr;
        }
        Image* masked = ImageApplyMask(colour, ImageMakeMask(resampled));
        ImageDestroy(resampled);
        return masked;
    }
    return ImageApplyMask(colour, ImageMakeMask(mask));
}

}  // namespace

void TextureInterleaveNames(const char* first, const char* second, char out[kCombinedNameLength + 1])
{
    const std::size_t firstLength = std::strlen(first);
    const std::size_t secondLength = std::strlen(second);
    std::size_t length = 0;
    // Once the shorter name runs out, the rest of the longer one follows: "wood" and "ab" give
    // "waobod".
    for (std::size_t i = 0; length < kCombinedNameLength && (i < firstLength || i < secondLength); ++i) {
        if (i < firstLength) {
            out[length++] = first[i];
        }
        // Checked again because the character just added may have filled the name.
        if (length < kCombinedNameLength && i < secondLength) {
            out[length++] = second[i];
        }
    }
    out[length] = '\0';
}

Texture* TextureCombineWithMask(Texture* a, Texture* b)
{
    // The mask texture b is required; a may be null, and white then stands in for its colour.
    if (!b || !b->raster || (a && !a->raster)) {
        return nullptr;
    }
    Texture* source = a ? a : b;
    Image* mask = ImageOfRaster(b->raster);
    Image* colour = nullptr;
    if (mask) {
        colour = a ? ImageOfRaster(a->raster) : WhiteImage(mask->width, mask->height);
    }
    Image* combined = colour ? Masked(colour, mask) : nullptr;
    if (mask) {
        ImageDestroy(mask);
    }
    if (!combined) {
        // The colour image is still owned here when masking fails.
        if (colour) {
            ImageDestroy(colour);
        }
        return nullptr;
    }
    const bool mipmapped = (source->raster->format & kRasterFormatMipmap) != 0;
    Raster* raster = TextureRasterFromImage(combined, kRasterTypeTexture | (mipmapped ? kCreateGeneratedMipmaps : 0));
    Texture* texture = raster ? TextureCreate(raster) : nullptr;
    if (!texture) {
        // No texture took over the raster, so it has to be destroyed here.
        if (raster) {
            RasterDestroy(raster);
        }
        return nullptr;
    }
    const std::uint8_t u = source->addressing & 0x0F;
    const std::uint8_t v = source->addressing >> 4;
    texture->filterMode = source->filterMode;
    // Addressing is kept only when U and V agree: 0x11 stays, while 0x12 becomes 0.
    texture->addressing = u == v ? source->addressing : 0;
    char name[kCombinedNameLength + 1];
    // Without a, the name of b is interleaved with itself, so "ab" becomes "aabb".
    TextureInterleaveNames(a ? a->name : b->name, b->name, name);
    TextureSetName(texture, name);
    return texture;
}

}  // namespace ox
