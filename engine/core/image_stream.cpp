#include "engine/core/image_stream.h"

#include <algorithm>

#include "engine/core/chunk.h"
#include "engine/core/error.h"
#include "engine/core/stream_typed.h"

namespace ox {

namespace {

struct ImageStruct {
    std::int32_t width;
    std::int32_t height;
    std::int32_t depth;
    std::int32_t stride;
};

constexpr std::uint32_t kStructSize = sizeof(ImageStruct);
constexpr std::uint32_t kStructChunkSize = kChunkHeaderSize + kStructSize;

std::uint32_t PaletteBytes(const Image* image)
{
    return static_cast<std::uint32_t>(ImagePaletteEntries(image->depth) * sizeof(ColorRGBA));
}

std::uint32_t RowBytes(const Image* image)
{
    return static_cast<std::uint32_t>(image->stride) * static_cast<std::uint32_t>(image->height);
}

// The stored rows may be longer than ours (their padding is skipped) but never shorter than the
// pixels of a row.
bool StoredStrideFits(const ImageStruct& stored)
{
    // In 64 bits: a stored depth or width near the 32-bit limit must not overflow the sum.
    const std::int64_t pixelBytes = (static_cast<std::int64_t>(stored.depth) + 7) / 8 * stored.width;
    if (stored.stride < pixelBytes) {
        ErrorReport(kPluginIdCore, kErrorInvalidValue);
        return false;
    }
    return true;
}

bool ReadRows(Stream* stream, Image* image, std::int32_t storedStride)
{
    if (storedStride == image->stride) {
        return StreamRead(stream, image->pixels, RowBytes(image)) == RowBytes(image);
    }
    const auto kept = static_cast<std::uint32_t>(std::min(storedStride, image->stride));
    const auto skipped = static_cast<std::uint32_t>(storedStride) - kept;
    for (std::int32_t y = 0; y < image->height; ++y) {
        if (StreamRead(stream, ImageRow(image, y), kept) != kept ||
            (skipped != 0 && StreamSkip(stream, skipped) == nullptr)) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::uint32_t ImageStreamGetSize(const Image* image)
{
    return kStructChunkSize + RowBytes(image) + PaletteBytes(image);
}

const Image* ImageStreamWrite(const Image* image, Stream* stream)
{
    if (image->pixels == nullptr) {
        ErrorReport(kPluginIdCore, kErrorInvalidArgument);
        return nullptr;
    }
    const ImageStruct fields{image->width, image->height, image->depth, image->stride};
    if (StreamWriteChunkHeader(stream, kChunkImage, ImageStreamGetSize(image), kChunkWriteVersion, kChunkWriteBuild) ==
            nullptr ||
        StreamWriteChunkHeader(stream, kChunkStruct, kStructSize, kChunkWriteVersion, kChunkWriteBuild) == nullptr ||
        StreamWriteInt32(stream, &fields, kStructSize) == nullptr ||
        StreamWrite(stream, image->pixels, RowBytes(image)) == nullptr ||
        (PaletteBytes(image) != 0 && StreamWrite(stream, image->palette, PaletteBytes(image)) == nullptr)) {
        return nullptr;
    }
    return image;
}

Image* ImageStreamRead(Stream* stream)
{
    std::uint32_t structSize = 0;
    ImageStruct stored{};
    if (StreamFindChunk(stream, kChunkStruct, &structSize, nullptr) == 0) {
        return nullptr;
    }
    if (structSize < kStructSize) {
        ErrorReport(kPluginIdCore, kErrorInvalidValue);
        return nullptr;
    }
    if (StreamReadInt32(stream, &stored, kStructSize) == nullptr || !StoredStrideFits(stored)) {
        return nullptr;
    }
    Image* image = ImageCreate(stored.width, stored.height, stored.depth);
    if (image == nullptr) {
        return nullptr;
    }
    if (ImageAllocatePixels(image) == nullptr || !ReadRows(stream, image, stored.stride) ||
        (PaletteBytes(image) != 0 && StreamRead(stream, image->palette, PaletteBytes(image)) != PaletteBytes(image))) {
        ImageDestroy(image);
        return nullptr;
    }
    return image;
}

}  // namespace ox
