// Reads arbitrary bytes as a font metrics file ("fuzz.met") from a served folder that also holds the
// pictures the three formats name: "m1" (64 x 32) and "cells" (32 x 16, separator cells of pitch 8).
// A font that reads is measured, drawn and destroyed.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/core/camera.h"
#include "engine/core/fuzz/fuzz_engine.h"
#include "engine/core/image.h"
#include "engine/core/raster.h"
#include "engine/toolkit2d/brush2d.h"
#include "engine/toolkit2d/font2d.h"
#include "engine/toolkit2d/toolkit2d.h"
#include "engine/toolkits/image_file_readers.h"
#include "engine/toolkits/png_image_file.h"
#include "engine/toolkits/tests/served_temp_folder.h"
#include "engine/world/world_plugin.h"

namespace {

void RegisterWorldPlugins()
{
    ox::WorldPluginAttach();
}

// Writes a 32-bit PNG in two opaque colours. Separator pixels lie on rows that are multiples of
// the pitch, at column 21 and at multiples of 9: in a picture 32 wide these are columns 0, 9, 18,
// 21 and 27.
bool WritePicture(const char* path, std::int32_t width, std::int32_t height, std::int32_t pitch)
{
    ox::Image* image = ox::ImageCreate(width, height, 32);
    if (image == nullptr || ox::ImageAllocatePixels(image) == nullptr) {
        return false;
    }
    for (std::int32_t y = 0; y < height; ++y) {
        std::uint8_t* row = image->pixels + y * image->stride;
        for (std::int32_t x = 0; x < width; ++x) {
            const bool separator = (y % pitch == 0) && (x == 0 || x % 9 == 0 || x == 21);
            const std::uint8_t pixel[4] = {separator ? std::uint8_t{255} : std::uint8_t{200}, 0,
                                           separator ? std::uint8_t{255} : std::uint8_t{200}, 255};
            std::memcpy(row + 4 * x, pixel, 4);
        }
    }
    const bool written = ox::ImageWritePNG(image, path) != nullptr;
    ox::ImageDestroy(image);
    return written;
}

// Does the setup for the whole process: folder, picture readers, both pictures, then the toolkit
// on a 320 by 240 camera and the font path. Returns null if a checked step fails.
ox::testing::ServedTempFolder* Folder()
{
    static ox::testing::ServedTempFolder folder;
    if (!folder.Open("font_metrics_fuzz", "fonts", 8) || !ox::ImageRegisterFileReaders()) {
        return nullptr;
    }
    folder.Write("fonts/m1.png", "");
    folder.Write("fonts/cells.png", "");
    if (!WritePicture("fonts/m1.png", 64, 32, 8) || !WritePicture("fonts/cells.png", 32, 16, 8)) {
        return nullptr;
    }
    ox::Camera* camera = ox::CameraCreate();
    camera->frameBuffer = ox::RasterCreate(320, 240, 0, ox::kRasterTypeNormal);
    if (ox::Toolkit2DOpen(camera) != 1 || ox::Font2DSetPath("fonts/") != 1) {
        return nullptr;
    }
    return &folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Set up once, on the first input. If that fails the pointer stays null and later inputs
    // return at once.
    static ox::testing::ServedTempFolder* folder = fuzz::StartEngine(RegisterWorldPlugins) ? Folder() : nullptr;
    if (folder == nullptr) {
        return 0;
    }
    // Each input replaces the metrics file of the one before, so it must be written before
    // Font2DRead.
    folder->Write("fonts/fuzz.met", data, size);
    if (ox::Font2D* font = ox::Font2DRead("fuzz")) {
        ox::Brush2D* brush = ox::Brush2DCreate();
        float position[2] = {0.0f, 0.0f};
        // The bytes C3 A9 are U+00E9 in UTF-8, and CE A9 below are U+03A9, so the strings go
        // beyond plain ASCII.
        ox::Font2DGetStringWidth(font, "AB\xC3\xA9", 1.0f);
        ox::Font2DShow(font, "AB\xC3\xA9 \xCE\xA9", 0.1f, position, brush);
        ox::Brush2DDestroy(brush);
        ox::Font2DDestroy(font);
    }
    // The error is fetched after each input, whether or not a font was made.
    ox::EngineError error{};
    ox::ErrorGet(&error);
    return 0;
}
