// Generating the mip levels of a raster from its top level.

#include <vector>

#include "engine/core/image.h"
#include "engine/core/image_gamma.h"
#include "engine/core/image_raster.h"
#include "engine/core/image_resample.h"
#include "engine/core/raster.h"
#include "engine/core/texture_read.h"

namespace ox {

namespace {

constexpr std::int32_t kLockWriteOnly = 5;

// A 32-bit picture of the top level: the given 32-bit image itself, a copy of another, or the
// raster's own pixels.
Image* TopLevelImage(Raster* raster, Image* image)
{
    // The caller's image may come back itself, so whoever frees the result must first compare it
    // with the one passed in.
    if (image != nullptr && image->depth == 32) {
        return image;
    }
    const std::int32_t width = image != nullptr ? image->width : raster->width;
    const std::int32_t height = image != nullptr ? image->height : raster->height;
    Image* top = ImageCreate(width, height, 32);
    if (top == nullptr) {
        return nullptr;
    }
    const bool allocated = ImageAllocatePixels(top) != nullptr;
    const bool filled =
        allocated && (image != nullptr ? ImageCopy(top, image) != nullptr : ImageSetFromRaster(top, raster) != nullptr);
    if (!filled) {
        ImageDestroy(top);
        return nullptr;
    }
    return top;
}

// The kept image belongs to the caller. With a null keep, every image in the list is destroyed.
void DestroyOwnImages(std::vector<Image*>& images, const Image* keep)
{
    for (Image* level : images) {
        if (level != nullptr && level != keep) {
            ImageDestroy(level);
        }
    }
}

// Expects level 0 in the list already and scales each level from the one before it. On failure the
// levels made so far stay in the list for the caller to destroy.
bool MakeLevelImages(Raster* raster, std::vector<Image*>& images, std::int32_t count)
{
    for (std::int32_t level = 1; level < count; ++level) {
        if (RasterLock(raster, level, kRasterLockRead) == nullptr) {
            return false;
        }
        // While a level is locked, the raster's width and height are that level's, so they must be
        // read before the unlock.
        Image* made = ImageCreateResampled(images.back(), raster->width, raster->height);
        RasterUnlock(raster);
        if (made == nullptr) {
            return false;
        }
        images.push_back(made);
    }
    return true;
}

bool WriteLevels(Raster* raster, const std::vector<Image*>& images)
{
    for (std::size_t level = 0; level < images.size(); ++level) {
        if (RasterLock(raster, static_cast<std::int32_t>(level), kLockWriteOnly) == nullptr) {
            return false;
        }
        const bool written = RasterSetFromImage(raster, images[level]) != nullptr;
        // Unlocked before the result is looked at, so that a failed write does not leave the level
        // locked.
        RasterUnlock(raster);
        if (!written) {
            return false;
        }
    }
    return true;
}

}  // namespace

// Builds every level as an image first and writes to the raster only when all of them are ready,
// so a failure in resampling or quantising leaves its pixels alone. The raster must have at least
// one level.
Raster* TextureGenerateMipmapsDefault(Raster* raster, Image* image)
{
    const std::int32_t count = RasterGetNumLevels(raster);
    Image* top = TopLevelImage(raster, image);
    if (top == nullptr || count < 1) {
        if (top != nullptr && top != image) {
            ImageDestroy(top);
        }
        return nullptr;
    }
    // Writing a level must not start another generation.
    const std::uint8_t autoMipmap = raster->format & kRasterFormatAutoMipmap;
    raster->format &= static_cast<std::uint8_t>(~kRasterFormatAutoMipmap);
    std::vector<Image*> images{top};
    bool made = MakeLevelImages(raster, images, count);
    if (made && (raster->format & (kRasterFormatPalette8 | kRasterFormatPalette4)) != 0) {
        ColorRGBA palette[256];
        const std::int32_t depth = (raster->format & kRasterFormatPalette4) != 0 ? 4 : 8;
        const auto count = static_cast<std::int32_t>(images.size());
        // All levels share one palette, of 16 or 256 colours. Passing the caller's image as the
        // one to keep stops it from being destroyed when its slot gets a palettised replacement.
        made = TextureQuantizeLevels(palette, image, images.data(), count, depth) != 0;
    }
    if (made) {
        for (Image* level : images) {
            // A 32-bit image from the caller that was not replaced by a palettised one is in this
            // list itself, so its own pixels are corrected.
            ImageGammaCorrect(level);
        }
        made = WriteLevels(raster, images);
    }
    DestroyOwnImages(images, image);
    // Reached on success and failure alike, so the raster gets back the automatic-mipmap bit it
    // came with.
    raster->format |= autoMipmap;
    return made ? raster : nullptr;
}

}  // namespace ox
