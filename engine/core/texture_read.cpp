// Loading textures by name: the find-then-read entry, and the default loader from image files.

#include "engine/core/texture_read.h"

#include <cstring>
#include <vector>

#include "engine/core/error.h"
#include "engine/core/image.h"
#include "engine/core/image_formats.h"
#include "engine/core/image_gamma.h"
#include "engine/core/image_raster.h"
#include "engine/core/image_resample.h"
#include "engine/core/raster.h"
#include "engine/core/texture_quantize.h"

namespace ox {

namespace {

constexpr std::int32_t kCreateTexture = kRasterTypeTexture;
constexpr std::int32_t kCreateMipmapped = kRasterTypeTexture | kRasterFormatMipmap << kRasterFormatShift;
constexpr std::int32_t kCreateAutoMipmap = kRasterFormatAutoMipmap << kRasterFormatShift;
// Write, without reading back what the level held.
constexpr std::int32_t kLockWriteOnly = 5;

// A name and mask as the loader works on them, with room for level suffixes and extensions.
struct NameBuffers {
    char name[kTextureNameBufferSize];
    char mask[kTextureNameBufferSize];
};

void FillBuffers(NameBuffers* buffers, const char* name, const char* mask)
{
    TextureCopyName(buffers->name, sizeof buffers->name, name);
    TextureCopyName(buffers->mask, sizeof buffers->mask, mask);
}

// A name already at the buffer's end stays as it is rather than run past it.
void AppendSuffix(char* buffer, const char* suffix)
{
    const std::size_t length = std::strlen(buffer);
    if (length + std::strlen(suffix) < kTextureNameBufferSize) {
        std::strcat(buffer, suffix);
    }
}

// Appends the extension of the first image file found for the name.
void AppendExtension(char* buffer)
{
    if (const char* extension = ImageFindFileExtension(buffer)) {
        AppendSuffix(buffer, extension);
    }
}

std::int32_t PaletteDepth(const Raster* raster)
{
    return (raster->format & kRasterFormatPalette4) != 0 ? 4 : 8;
}

bool Palettised(const Raster* raster)
{
    return (raster->format & (kRasterFormatPalette8 | kRasterFormatPalette4)) != 0;
}

// A palettised raster takes the image requantised to its palette size.
bool MatchRasterPalette(const Raster* raster, Image** image)
{
    ColorRGBA palette[256];
    return !Palettised(raster) || TextureQuantizeLevels(palette, nullptr, image, 1, PaletteDepth(raster)) != 0;
}

void DestroyImages(std::vector<Image*>& images)
{
    for (Image* image : images) {
        if (image != nullptr) {
            ImageDestroy(image);
        }
    }
    images.clear();
}

Texture* WrapRaster(Raster* raster, const char* name, const char* mask)
{
    Texture* texture = TextureCreate(raster);
    if (texture == nullptr) {
        RasterDestroy(raster);
        return nullptr;
    }
    TextureSetName(texture, name);
    TextureSetMaskName(texture, mask != nullptr ? mask : "");
    return texture;
}

// Level 0 filled from the image, which is destroyed.
Raster* FillSingleLevel(Raster* raster, Image* image, bool gammaCorrect)
{
    Image* images[1] = {image};
    if (!MatchRasterPalette(raster, images)) {
        ImageDestroy(images[0]);
        RasterDestroy(raster);
        return nullptr;
    }
    if (gammaCorrect) {
        ImageGammaCorrect(images[0]);
    }
    Raster* filled = RasterSetFromImage(raster, images[0]);
    ImageDestroy(images[0]);
    if (filled == nullptr) {
        RasterDestroy(raster);
    }
    return filled;
}

// Level i's image, read from its own file at the size of the raster's level i.
Image* ReadLevelImage(Raster* raster, const char* name, const char* mask, std::int32_t level,
                      std::int32_t creationFlags)
{
    NameBuffers buffers;
    FillBuffers(&buffers, name, mask);
    TextureMakeMipmapName(buffers.name, buffers.mask, static_cast<std::uint8_t>(level), creationFlags);
    if (RasterLock(raster, level, kLockWriteOnly) == nullptr) {
        return nullptr;
    }
    std::int32_t width = raster->width;
    std::int32_t height = raster->height;
    std::int32_t depth = raster->depth;
    std::int32_t flags = raster->type | raster->format << kRasterFormatShift;
    RasterUnlock(raster);
    return TextureReadImage(buffers.name, buffers.mask, creationFlags, &width, &height, &depth, &flags);
}

// Every level of a raster whose levels come from files of their own.
Raster* FillLevelsFromFiles(Raster* raster, Image* top, const char* name, const char* mask, std::int32_t creationFlags)
{
    const std::int32_t count = RasterGetNumLevels(raster);
    std::vector<Image*> images{top};
    for (std::int32_t level = 1; level < count; ++level) {
        Image* image = ReadLevelImage(raster, name, mask, level, creationFlags);
        if (image == nullptr) {
            DestroyImages(images);
            RasterDestroy(raster);
            return nullptr;
        }
        images.push_back(image);
    }
    ColorRGBA palette[256];
    if (Palettised(raster) &&
        TextureQuantizeLevels(palette, nullptr, images.data(), static_cast<std::int32_t>(images.size()),
                              PaletteDepth(raster)) == 0) {
        DestroyImages(images);
        RasterDestroy(raster);
        return nullptr;
    }
    bool filled = true;
    for (std::size_t level = 0; level < images.size() && filled; ++level) {
        ImageGammaCorrect(images[level]);
        filled = RasterLock(raster, static_cast<std::int32_t>(level), kLockWriteOnly) != nullptr &&
                 RasterSetFromImage(raster, images[level]) != nullptr;
        if (raster->pixels != nullptr) {
            RasterUnlock(raster);
        }
    }
    DestroyImages(images);
    if (!filled) {
        RasterDestroy(raster);
        return nullptr;
    }
    return raster;
}

Image* ResampleToDriverSize(Image* image, std::int32_t width, std::int32_t height)
{
    const std::int32_t fileDepth = image->depth;
    Image* resampled = ImageCreateResampled(image, width, height);
    ImageDestroy(image);
    if (resampled == nullptr || (fileDepth != 4 && fileDepth != 8)) {
        return resampled;
    }
    Image* requantised = TextureRequantizeImage(resampled, fileDepth);
    if (requantised == nullptr) {
        return resampled;
    }
    ImageDestroy(resampled);
    return requantised;
}

// The image at the size the caller gave or, when it gave none, at the size the driver asks for
// (width, height, depth and raster flags filled in). The image is taken over; null when the driver
// has no raster for it or resampling fails.
Image* ImageAtRasterSize(Image* image, std::int32_t creationFlags, std::int32_t* width, std::int32_t* height,
                         std::int32_t* depth, std::int32_t* rasterFlags)
{
    if ((*width == 0 || *height == 0) &&
        ImageFindRasterFormat(image, creationFlags, width, height, depth, rasterFlags) == nullptr) {
        ImageDestroy(image);
        ErrorReport(kPluginIdCore, kErrorImageFormatNotSupported);
        return nullptr;
    }
    if (image->width == *width && image->height == *height) {
        return image;
    }
    return ResampleToDriverSize(image, *width, *height);
}

// The raster the driver chooses for the image, with *image replaced by the image at that raster's
// size. The image is taken over: on failure it is destroyed and *image is null.
Raster* CreateRasterForImage(Image** image, std::int32_t creationFlags)
{
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t depth = 0;
    std::int32_t rasterFlags = 0;
    *image = ImageAtRasterSize(*image, creationFlags, &width, &height, &depth, &rasterFlags);
    if (*image == nullptr) {
        return nullptr;
    }
    Raster* raster = RasterCreate(width, height, depth, rasterFlags);
    if (raster == nullptr) {
        ImageDestroy(*image);
        *image = nullptr;
    }
    return raster;
}

// The image file of the name with its mask applied, the extensions found along the image path.
Image* ReadNamedImage(const char* name, const char* mask)
{
    NameBuffers buffers;
    FillBuffers(&buffers, name, mask);
    AppendExtension(buffers.name);
    if (buffers.mask[0] != '\0') {
        AppendExtension(buffers.mask);
    }
    return ImageReadMasked(buffers.name, buffers.mask);
}

// The image of a texture's level 0, read from the file the level-0 name function names.
Image* ReadLevelZeroImage(const char* name, const char* mask, std::int32_t creationFlags)
{
    NameBuffers buffers;
    FillBuffers(&buffers, name, mask);
    TextureMakeMipmapName(buffers.name, buffers.mask, 0, creationFlags);
    return ReadNamedImage(buffers.name, buffers.mask);
}

}  // namespace

Texture* TextureRead(const char* name, const char* mask)
{
    TextureModule* module = TextureModuleData();
    Texture* texture = module->find(name);
    if (texture != nullptr) {
        ++texture->refCount;
        return texture;
    }
    texture = module->read(name, mask);
    if (texture == nullptr) {
        ErrorReport(kPluginIdCore, kErrorTextureNotRead);
        return nullptr;
    }
    if (module->current != nullptr) {
        TextureDictionaryAddTexture(module->current, texture);
    }
    return texture;
}

Texture* TextureFindDefault(const char* name)
{
    TextureDictionary* current = TextureModuleData()->current;
    return current != nullptr ? TextureDictionaryFindNamedTexture(current, name) : nullptr;
}

Texture* TextureReadDefault(const char* name, const char* mask)
{
    if (TextureModuleData()->mipmapping != 0) {
        return TextureReadMipmapped(name, mask);
    }
    Image* image = ReadLevelZeroImage(name, mask, kCreateTexture);
    Raster* raster = image != nullptr ? TextureRasterFromImage(image, kCreateTexture) : nullptr;
    return raster != nullptr ? WrapRaster(raster, name, mask) : nullptr;
}

Raster* TextureRasterFromImage(Image* image, std::int32_t creationFlags)
{
    Raster* raster = CreateRasterForImage(&image, creationFlags);
    return raster != nullptr ? FillSingleLevel(raster, image, true) : nullptr;
}

Image* TextureReadImage(const char* name, const char* mask, std::int32_t creationFlags, std::int32_t* width,
                        std::int32_t* height, std::int32_t* depth, std::int32_t* rasterFlags)
{
    Image* image = ReadNamedImage(name, mask);
    return image != nullptr ? ImageAtRasterSize(image, creationFlags, width, height, depth, rasterFlags) : nullptr;
}

Texture* TextureReadMipmapped(const char* name, const char* mask)
{
    const std::int32_t creationFlags =
        kCreateMipmapped | (TextureModuleData()->autoMipmapping != 0 ? kCreateAutoMipmap : 0);
    Image* image = ReadLevelZeroImage(name, mask, creationFlags);
    Raster* raster = image != nullptr ? CreateRasterForImage(&image, creationFlags) : nullptr;
    if (raster == nullptr) {
        return nullptr;
    }
    Raster* filled = nullptr;
    if ((raster->format & kRasterFormatMipmap) == 0) {
        filled = FillSingleLevel(raster, image, true);
    } else if ((raster->format & kRasterFormatAutoMipmap) == 0) {
        filled = FillLevelsFromFiles(raster, image, name, mask, creationFlags);
    } else {
        filled = FillSingleLevel(raster, image, false);
    }
    return filled != nullptr ? WrapRaster(filled, name, mask) : nullptr;
}

int TextureMipmapNameDefault(char* name, char* mask, std::uint8_t level, std::int32_t)
{
    static const char kDigits[] = "0123456789abcdef";
    if (level < 1 || level > 15) {
        return 1;
    }
    const char suffix[3] = {'m', kDigits[level], '\0'};
    AppendSuffix(name, suffix);
    if (mask[0] != '\0') {
        AppendSuffix(mask, suffix);
    }
    return 1;
}

}  // namespace ox
