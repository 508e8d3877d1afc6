/*
 * Keeps the image module's state in its area of the engine instance and creates, sizes and frees
 * images. Headers come from a pool opened with the module, while rows and palette share one
 * separately allocated block. Allocating and resizing owned pixels both end in ImageTakePixels,
 * which installs the block and marks it as owned; only a block with that mark is freed later.
 * Creating an image needs the module open, and destroying one needs the same pool still there.
 */
#include "engine/core/image.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "engine/core/engine_instance.h"
#include "engine/core/error.h"
#include "engine/core/free_list.h"
#include "engine/core/image_formats.h"
#include "engine/core/image_gamma.h"

namespace ox {

namespace {

constexpr MemoryHint kHintImageList = 0x40018;
constexpr MemoryHint kHintImage = 0x30018;
constexpr MemoryHint kHintFormatList = 0x40406;
constexpr MemoryHint kHintPath = 0x1040406;
constexpr MemoryHint kHintScratch = 0x1040018;
constexpr std::size_t kInitialBufferSize = 256;

// Negative while the module is closed; ImageModuleIsOpen relies on this.
std::int32_t moduleOffset = -1;
std::int32_t imagesPerBlock = 128;
std::int32_t imageBlocksToReserve = 1;
std::int32_t formatsPerBlock = 3;
std::int32_t formatBlocksToReserve = 1;
FreeList imageList;
FreeList formatList;
// Starts at the size of Image, so plug-in areas lie behind the image's own fields in each pool
// entry.
PluginRegistry imageRegistry = PluginRegistryMake(sizeof(Image));

// Serves both closing and a failed open, so either pool may be missing here. The area is reset at
// the end and keeps no stale pointers.
void ReleaseModuleParts(ImageModule* module)
{
    MemoryFree(module->path);
    MemoryFree(module->scratch);
    if (module->formats != nullptr) {
        for (ImageFileFormat* format = module->firstFormat; format != nullptr;) {
            // The link is read before the entry goes back to its pool, as the entry must not be
            // touched after that.
            ImageFileFormat* next = format->next;
            FreeListFree(module->formats, format);
            format = next;
        }
        FreeListDestroy(module->formats);
    }
    if (module->images != nullptr) {
        FreeListDestroy(module->images);
    }
    *module = ImageModule{};
}

bool DepthSupported(std::int32_t depth)
{
    return depth == 4 || depth == 8 || depth == 32;
}

// The rows and palette of an image of that size in one block; null when refused or out of memory.
std::uint8_t* AllocatePixelBlock(std::int32_t width, std::int32_t height, std::int32_t depth, std::int32_t* stride)
{
    const std::int64_t size = ImagePixelBlockSize(width, height, depth, stride);
    if (size < 0) {
        return nullptr;
    }
    auto* pixels = static_cast<std::uint8_t*>(MemoryAlloc(static_cast<std::size_t>(size), kImagePixelsHint));
    if (pixels == nullptr) {
        // Only the failed allocation is reported here; ImagePixelBlockSize has already reported a
        // refused size or depth.
        ErrorReport(kPluginIdCore, kErrorOutOfMemory);
    }
    return pixels;
}

}  // namespace

// For 5 x 3 pixels at depth 8 the stride is 8, the rows take 24 bytes and the palette 256 * 4 =
// 1024, giving 1048. The stride is left alone for an unsupported depth, but is written even when
// the size is then refused.
std::int64_t ImagePixelBlockSize(std::int32_t width, std::int32_t height, std::int32_t depth, std::int32_t* stride)
{
    if (!DepthSupported(depth)) {
        ErrorReport(kPluginIdCore, kErrorImageFormatNotSupported);
        return -1;
    }
    *stride = ImageComputeStride(width, depth);
    const std::int64_t size = static_cast<std::int64_t>(*stride) * height +
                              static_cast<std::int64_t>(ImagePaletteEntries(depth)) * sizeof(ColorRGBA);
    // A width of 0 yields a valid stride of 0, so the width needs its own test; a negative stride
    // means the row did not fit. The total is capped at the 32-bit signed maximum.
    if (width <= 0 || height <= 0 || *stride < 0 || size > std::numeric_limits<std::int32_t>::max()) {
        ErrorReport(kPluginIdCore, kErrorInvalidValue);
        return -1;
    }
    return size;
}

// The image's height and depth must already describe the new block, because the palette is located
// from them: with stride 8 and height 3 it starts at byte 24. Passing the block the image already
// owns does not free it.
Image* ImageTakePixels(Image* image, std::uint8_t* pixels, std::int32_t stride)
{
    if ((image->flags & kImageOwnsPixels) != 0 && image->pixels != pixels) {
        MemoryFree(image->pixels);
    }
    image->stride = stride;
    image->pixels = pixels;
    image->palette = ImagePaletteEntries(image->depth) != 0
                         ? reinterpret_cast<ColorRGBA*>(pixels + static_cast<std::size_t>(stride) * image->height)
                         : nullptr;
    image->flags |= kImageOwnsPixels;
    return image;
}

ImageModule* ImageModuleData()
{
    return static_cast<ImageModule*>(EnginePluginData(moduleOffset));
}

bool ImageModuleIsOpen()
{
    return moduleOffset >= 0;
}

void* ImageModuleOpen(void* instance, std::int32_t offset, std::int32_t)
{
    // Stored first, since ImageModuleData finds the area through it.
    moduleOffset = offset;
    ImageModule* module = ImageModuleData();
    *module = ImageModule{};
    module->images = FreeListCreateFull(static_cast<std::uint32_t>(imageRegistry.totalSize),
                                        static_cast<std::uint32_t>(imagesPerBlock), alignof(Image),
                                        static_cast<std::uint32_t>(imageBlocksToReserve), &imageList, kHintImageList);
    module->formats = FreeListCreateFull(sizeof(ImageFileFormat), static_cast<std::uint32_t>(formatsPerBlock),
                                         alignof(ImageFileFormat), static_cast<std::uint32_t>(formatBlocksToReserve),
                                         &formatList, kHintFormatList);
    module->path = static_cast<char*>(MemoryAlloc(kInitialBufferSize, kHintPath));
    module->scratch = static_cast<char*>(MemoryAlloc(kInitialBufferSize, kHintScratch));
    // The four allocations are checked together; whatever succeeded is released and the module
    // counts as closed again.
    if (module->images == nullptr || module->formats == nullptr || module->path == nullptr ||
        module->scratch == nullptr) {
        ReleaseModuleParts(module);
        moduleOffset = -1;
        return nullptr;
    }
    module->path[0] = '\0';
    module->pathSize = kInitialBufferSize;
    module->scratchSize = kInitialBufferSize;
    ImageSetGamma(1.0f);
    return instance;
}

void* ImageModuleClose(void* instance, std::int32_t, std::int32_t)
{
    // Must come before the offset is reset, which would make the area unreachable.
    ReleaseModuleParts(ImageModuleData());
    moduleOffset = -1;
    return instance;
}

std::int32_t ImageSetFreeListParams(std::int32_t entries, std::int32_t blocks)
{
    imagesPerBlock = entries;
    imageBlocksToReserve = blocks;
    return 1;
}

std::int32_t ImageFormatSetFreeListParams(std::int32_t entries, std::int32_t blocks)
{
    formatsPerBlock = entries;
    formatBlocksToReserve = blocks;
    return 1;
}

// Width, height and depth are stored unchecked; they are tested when pixels are allocated.
Image* ImageCreate(std::int32_t width, std::int32_t height, std::int32_t depth)
{
    if (!ImageModuleIsOpen()) {
        return nullptr;
    }
    auto* image = static_cast<Image*>(FreeListAlloc(ImageModuleData()->images, kHintImage));
    if (image == nullptr) {
        ErrorReport(kPluginIdCore, kErrorOutOfMemory);
        return nullptr;
    }
    *image = Image{0, width, height, depth, 0, nullptr, nullptr};
    // The header is filled in before the plug-in areas are set up; if that fails, the entry
    // returns to the pool.
    if (PluginRegistryInitObject(&imageRegistry, image) == nullptr) {
        FreeListFree(ImageModuleData()->images, image);
        return nullptr;
    }
    return image;
}

int ImageDestroy(Image* image)
{
    if ((image->flags & kImageOwnsPixels) != 0) {
        MemoryFree(image->pixels);
    }
    PluginRegistryDeInitObject(&imageRegistry, image);
    // Last, because the registry still works on the entry in the step before.
    FreeListFree(ImageModuleData()->images, image);
    return 1;
}

// Depth 4 rounds up to a whole byte per pixel, so 5 pixels need 5 bytes and a stride of 8 at
// depths 4 and 8, and 20 at depth 32. The 64-bit arithmetic lets a row that is too wide be
// detected: 536870912 pixels at depth 32 give -1, as does a negative width.
std::int32_t ImageComputeStride(std::int32_t width, std::int32_t depth)
{
    const std::int64_t rowBytes = static_cast<std::int64_t>((depth + 7) / 8) * width;
    const std::int64_t stride = (rowBytes + 3) / 4 * 4;
    return rowBytes < 0 || stride > std::numeric_limits<std::int32_t>::max() ? -1 : static_cast<std::int32_t>(stride);
}

std::int32_t ImagePaletteEntries(std::int32_t depth)
{
    return depth == 4 || depth == 8 ? 1 << depth : 0;
}

// On failure the image keeps its previous block, stride and palette.
Image* ImageAllocatePixels(Image* image)
{
    std::int32_t stride = 0;
    std::uint8_t* pixels = AllocatePixelBlock(image->width, image->height, image->depth, &stride);
    return pixels != nullptr ? ImageTakePixels(image, pixels, stride) : nullptr;
}

// A block the image does not own is only detached. Size, stride and the gamma flag stay as they
// were.
Image* ImageFreePixels(Image* image)
{
    if ((image->flags & kImageOwnsPixels) != 0) {
        MemoryFree(image->pixels);
    }
    image->pixels = nullptr;
    image->palette = nullptr;
    image->flags &= ~kImageOwnsPixels;
    return image;
}

// Without owned pixels only the size fields change, and stride and pixels remain the caller's
// business. Otherwise the overlapping rows and the palette move to a new block; pixels outside the
// overlap are not filled in here. A failed allocation leaves the image unchanged.
Image* ImageResize(Image* image, std::int32_t width, std::int32_t height)
{
    if ((image->flags & kImageOwnsPixels) == 0) {
        image->width = width;
        image->height = height;
        return image;
    }
    std::int32_t stride = 0;
    std::uint8_t* pixels = AllocatePixelBlock(width, height, image->depth, &stride);
    if (pixels == nullptr) {
        return nullptr;
    }
    const std::size_t paletteBytes = static_cast<std::size_t>(ImagePaletteEntries(image->depth)) * sizeof(ColorRGBA);
    if (paletteBytes != 0) {
        std::memcpy(pixels + static_cast<std::size_t>(stride) * height, image->palette, paletteBytes);
    }
    // The smaller stride stays within both blocks: widening from 5 to 10 pixels at depth 8 goes
    // from stride 8 to 12 and copies 8 bytes per row.
    const std::size_t rowBytes = static_cast<std::size_t>(std::min(stride, image->stride));
    for (std::int32_t y = 0; y < std::min(height, image->height); ++y) {
        std::memcpy(pixels + static_cast<std::size_t>(y) * stride, ImageRow(image, y), rowBytes);
    }
    // Set after the copy, which needs the old height, and before ImageTakePixels, which places the
    // palette by the new one.
    image->width = width;
    image->height = height;
    return ImageTakePixels(image, pixels, stride);
}

std::uint8_t* ImageRow(const Image* image, std::int32_t y)
{
    return image->pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(image->stride);
}

// Needs an image with a palette. At depth 4 the mask is 15, so byte 0x2F reads entry 15; at depth
// 8 it is 255 and changes nothing.
ColorRGBA ImagePaletteColor(const Image* image, std::uint8_t index)
{
    return image->palette[index & (ImagePaletteEntries(image->depth) - 1)];
}

// The pool's entry size is taken from the registry when the module opens, so plug-ins have to be
// registered before that.
std::int32_t ImageRegisterPlugin(std::int32_t size, std::uint32_t pluginId, PluginObjectConstructor constructor,
                                 PluginObjectDestructor destructor, PluginObjectCopy copy)
{
    return PluginRegistryAddPlugin(&imageRegistry, size, pluginId, constructor, destructor, copy);
}

std::int32_t ImageGetPluginOffset(std::uint32_t pluginId)
{
    return PluginRegistryGetPluginOffset(&imageRegistry, pluginId);
}

}  // namespace ox
