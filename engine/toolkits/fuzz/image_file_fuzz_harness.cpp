/*
 * Takes one fuzz input through a read, a write and a second read, and aborts unless both images
 * agree. The engine and the served folder are set up once, on the first input, and shared by later
 * ones. An input the reader refuses is an accepted outcome.
 */
#include "engine/toolkits/fuzz/image_file_fuzz_harness.h"

#include <cstdlib>
#include <cstring>

#include "engine/core/error.h"
#include "engine/core/memory.h"
#include "engine/toolkits/tests/image_engine_start.h"
#include "engine/toolkits/tests/served_temp_folder.h"

namespace ox::fuzz {

namespace {

using testing::ServedTempFolder;

constexpr std::size_t kLargestBlock = 64u << 20;

void* CappedAlloc(std::size_t size, MemoryHint)
{
    return size > kLargestBlock ? nullptr : std::malloc(size);
}

void* CappedRealloc(void* block, std::size_t size, MemoryHint)
{
    return size > kLargestBlock ? nullptr : std::realloc(block, size);
}

void* CappedCalloc(std::size_t count, std::size_t size, MemoryHint)
{
    // Dividing the limit avoids an overflow in count times size: for size 4 the largest count let
    // through is 16777216. Size 0 is tested first so that it never divides.
    return size != 0 && count > kLargestBlock / size ? nullptr : std::calloc(count, size);
}

constexpr MemoryFunctions kCappedMemory{&CappedAlloc, &std::free, &CappedRealloc, &CappedCalloc};

// The folder the inputs are written to, served as the default file system until the run ends.
ServedTempFolder& Folder()
{
    static ServedTempFolder folder;
    return folder;
}

bool SetUp()
{
    return testing::StartImageEngine(&kCappedMemory) && Folder().Open("image_fuzz", "fuzz", 4);
}

bool Same(const Image* a, const Image* b)
{
    // Sizes are compared first because the loop below walks both images with the measures of the
    // first.
    if (a->width != b->width || a->height != b->height || a->depth != b->depth) {
        return false;
    }
    // Depths 4 and 8 both count one byte per pixel, so a row of 10 pixels compares 10 bytes, or 40
    // at depth 32. Bytes between the row's end and the stride are ignored.
    const auto rowBytes = static_cast<std::size_t>(a->width) * (a->depth == 32 ? 4 : 1);
    for (std::int32_t y = 0; y < a->height; ++y) {
        if (std::memcmp(ImageRow(a, y), ImageRow(b, y), rowBytes) != 0) {
            return false;
        }
    }
    const auto paletteBytes = static_cast<std::size_t>(ImagePaletteEntries(a->depth)) * sizeof(ColorRGBA);
    return paletteBytes == 0 || std::memcmp(a->palette, b->palette, paletteBytes) == 0;
}

}  // namespace

void CheckImageFile(const std::uint8_t* data, std::size_t size, ImageFileRead read, ImageFileWrite write)
{
    static const bool ready = SetUp();
    if (!ready) {
        std::abort();
    }
    Folder().Write("input", data, size);
    if (Image* image = read("input")) {
        Image* copy = write(image, "copy") != nullptr ? read("copy") : nullptr;
        if (copy == nullptr || !Same(image, copy)) {
            std::abort();
        }
        ImageDestroy(copy);
        ImageDestroy(image);
    }
    EngineError error;
    ErrorGet(&error);
}

}  // namespace ox::fuzz
