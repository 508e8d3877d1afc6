/*
 * Copies the pixels into a temporary 32-bit engine image and has the engine write that as a PNG;
 * the image is destroyed on every way out.
 */
#include "content/builder/png_file.h"

#include "content/builder/output_files.h"
#include "engine/core/image.h"
#include "engine/toolkits/png_image_file.h"

#include <cstring>
#include <filesystem>

namespace content {

bool WritePng(const SRgbaImage& pixels, const std::string& path)
{
    MakeParentFolders(path);
    ox::Image* image = ox::ImageCreate(pixels.width, pixels.height, 32);
    if (!image || !ox::ImageAllocatePixels(image)) {
        if (image) {
            ox::ImageDestroy(image);
        }
        return false;
    }
    for (std::int32_t y = 0; y < pixels.height; ++y) {
        // Copied row by row because the image's stride may be longer than a row's pixels: 3 pixels
        // take 12 bytes, whatever the stride.
        std::memcpy(image->pixels + static_cast<std::size_t>(y) * image->stride,
                    &pixels.pixels[static_cast<std::size_t>(y) * pixels.width * 4],
                    static_cast<std::size_t>(pixels.width) * 4);
    }
    const std::string absolute = std::filesystem::absolute(path).string();
    const bool written = ox::ImageWritePNG(image, absolute.c_str()) != nullptr;
    ox::ImageDestroy(image);
    return written;
}

}  // namespace content
