/*
 * Feeds the PNG reader bad arguments and damaged files, and checks that each gives a null image
 * and the expected error code. The cases start from one small valid picture, so the damage is the
 * only reason for a refusal. TakeError empties the slot after a failure, which keeps one case's
 * code from passing for the next one's.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/toolkits/png_image_file.h"
#include "engine/toolkits/tests/image_file_fixture.h"
#include "engine/toolkits/tests/png_file_builder.h"

namespace ox::testing {
namespace {

using PNGBadInputTest = ImageFileTest;

std::vector<std::uint8_t> SmallRGBA()
{
    PNGFile file;
    file.width = 4;
    file.height = 3;
    file.colourType = PNG_COLOR_TYPE_RGB_ALPHA;
    // A row is 4 pixels of 4 bytes, so 16 bytes.
    file.rows.assign(3, std::vector<std::uint8_t>(16, 0x5A));
    return BuildPNG(file);
}

TEST_F(PNGBadInputTest, NullPathAndMissingFileAreRefused)
{
    EXPECT_EQ(ImageReadPNG(nullptr), nullptr);
    EXPECT_EQ(TakeError().code, kErrorInvalidArgument);
    EXPECT_EQ(ImageReadPNG("missing.png"), nullptr);
    EXPECT_EQ(TakeError().code, kErrorFileNotOpened);
}

TEST_F(PNGBadInputTest, BrokenFilesAreRefusedAsUnsupported)
{
    struct Case {
        const char* name;
        void (*change)(std::vector<std::uint8_t>&);
    };
    // Byte 1 lies in the signature and byte 29 starts the header checksum. The twentieth byte from
    // the end is still image data, since the data's 4-byte checksum and the 12-byte end chunk
    // follow it. The width cases go through SetPNGWidth, which keeps the checksum valid, so it is
    // the width that gets refused.
    const Case cases[] = {
        {"signature", [](std::vector<std::uint8_t>& b) { b[1] = 'X'; }},
        {"header checksum", [](std::vector<std::uint8_t>& b) { b[29] ^= 1; }},
        {"image data", [](std::vector<std::uint8_t>& b) { b[b.size() - 20] ^= 0xFF; }},
        {"width 0", [](std::vector<std::uint8_t>& b) { SetPNGWidth(b, 0); }},
        {"width past the 31-bit range", [](std::vector<std::uint8_t>& b) { SetPNGWidth(b, 0x80000000u); }},
        {"width past the library's limit", [](std::vector<std::uint8_t>& b) { SetPNGWidth(b, 0x7FFFFFFF); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> bytes = SmallRGBA();
        c.change(bytes);
        WriteFile("bad.png", bytes);
        EXPECT_EQ(ImageReadPNG("bad.png"), nullptr);
        EXPECT_EQ(TakeError().code, kErrorImageFormatNotSupported);
    }
}

// A picture larger than an image can hold, with little data behind it, is refused before any row.
TEST_F(PNGBadInputTest, SizeBeyondWhatAnImageHoldsIsRefused)
{
    std::vector<std::uint8_t> bytes = SmallRGBA();
    const std::uint8_t height[4] = {0x00, 0x0F, 0x42, 0x40};  // 1,000,000, big-endian
    // The height sits at offset 20, right after the width. It must be written before SetPNGWidth
    // computes the checksum, or the file would be refused as broken instead of too large.
    std::copy(height, height + 4, bytes.begin() + 20);
    SetPNGWidth(bytes, 1000000);  // and the header's checksum
    WriteFile("huge.png", bytes);
    EXPECT_EQ(ImageReadPNG("huge.png"), nullptr);
    EXPECT_EQ(TakeError().code, kErrorInvalidValue);
}

TEST_F(PNGBadInputTest, EveryTruncationIsRefused)
{
    ExpectEveryTruncationRefused(SmallRGBA(), &ImageReadPNG);
}

}  // namespace
}  // namespace ox::testing
