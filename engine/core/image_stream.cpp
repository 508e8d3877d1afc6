#include "engine/core/image_stream.h"

#include <algorithm>

#include "engine/core/chunk.h"
#include "engine/core/error.h"
#include "engine/core/memory.h"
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

// The pixel block of an image being read. It grows with the data that arrives, so that a struct
// claiming a large image in a short chunk never makes the reader allocate what the chunk cannot hold.
struct PixelBlock {
    std::uint8_t* bytes;
    std::uint32_t capacity;
    std::uint32_t size;  // of the whole block: rows and palette
};

// The block starts at most this large and at least doubles each time it grows.
constexpr std::uint32_t kFirstCapacity = 64 * 1024;

bool Reserve(PixelBlock& block, std::uint32_t needed)
{
    if (needed <= block.capacity) {
        return true;
    }
    const std::uint64_t wanted = std::max<std::uint64_t>({needed, 2ull * block.capacity, kFirstCapacity});
    const auto grown = static_cast<std::uint32_t>(std::min<std::uint64_t>(wanted, block.size));
    void* bytes = block.bytes != nullptr ? MemoryRealloc(block.bytes, grown, kImagePixelsHint | kMemoryHintGrow)
                                         : MemoryAlloc(grown, kImagePixelsHint);
    if (bytes == nullptr) {
        ErrorReport(kPluginIdCore, kErrorOutOfMemory);
        return false;
    }
    block.bytes = static_cast<std::uint8_t*>(bytes);
    block.capacity = grown;
    return true;
}

// Reads length bytes to the offset, the block growing as they arrive.
bool ReadInto(Stream* stream, PixelBlock& block, std::uint32_t offset, std::uint32_t length)
{
    while (length > 0) {
        if (!Reserve(block, offset + 1)) {
            return false;
        }
        const std::uint32_t piece = std::min(length, block.capacity - offset);
        if (StreamRead(stream, block.bytes + offset, piece) != piece) {
            return false;
        }
        offset += piece;
        length -= piece;
    }
    return true;
}

// Rows of the stored stride into rows of ours, then the palette.
bool ReadPixels(Stream* stream, PixelBlock& block, const ImageStruct& stored, std::int32_t stride)
{
    const auto rowsSize = static_cast<std::uint32_t>(stride) * static_cast<std::uint32_t>(stored.height);
    if (stored.stride == stride) {
        if (!ReadInto(stream, block, 0, rowsSize)) {
            return false;
        }
    } else {
        const auto kept = static_cast<std::uint32_t>(std::min(stored.stride, stride));
        const auto skipped = static_cast<std::uint32_t>(stored.stride) - kept;
        for (std::int32_t y = 0; y < stored.height; ++y) {
            if (!ReadInto(stream, block, static_cast<std::uint32_t>(y) * static_cast<std::uint32_t>(stride), kept) ||
                (skipped != 0 && StreamSkip(stream, skipped) == nullptr)) {
                return false;
            }
        }
    }
    // The last row's padding and the palette complete the block.
    return ReadInto(stream, block, rowsSize, block.size - rowsSize) && Reserve(block, block.size);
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
    if (StreamReadInt32(stream, &stored, kStructSize) == nullptr ||
        (structSize > kStructSize && StreamSkip(stream, structSize - kStructSize) == nullptr) ||
        !StoredStrideFits(stored)) {
        return nullptr;
    }
    std::int32_t stride = 0;
    const std::int64_t blockSize = ImagePixelBlockSize(stored.width, stored.height, stored.depth, &stride);
    if (blockSize < 0) {
        return nullptr;
    }
    Image* image = ImageCreate(stored.width, stored.height, stored.depth);
    if (image == nullptr) {
        return nullptr;
    }
    PixelBlock block{nullptr, 0, static_cast<std::uint32_t>(blockSize)};
    if (!ReadPixels(stream, block, stored, stride)) {
        if (block.bytes != nullptr) {
            MemoryFree(block.bytes);
        }
        ImageDestroy(image);
        return nullptr;
    }
    return ImageTakePixels(image, block.bytes, stride);
}

}  // namespace ox
