/*
 * Feeds the BMP reader files that are wrong in one respect and checks that it returns null with
 * the error code meant for that defect. Most tests start from a small valid file, change a field
 * or the pixel bytes, build it, write it and read it back. The valid files matter as much as the
 * changes: since the rest of the file is sound, the code reported can be tied to the change.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/toolkits/bmp_image_file.h"
#include "engine/toolkits/tests/bmp_file_builder.h"

namespace ox::testing {
namespace {

using BMPBadInputTest = ImageFileTest;

// A valid 8-bit 2 x 2 file.
BMPFile EightBit()
{
    BMPFile file;
    file.width = 2;
    file.height = 2;
    file.bits = 8;
    file.palette = BMPPalette(256, 4);
    // Each row of 2 indices is padded to 4 bytes, so the 8 bytes are exactly two rows. A height of
    // 3 would need 12 bytes and a width of 100 would need 200, which is how the size cases below
    // run out of data.
    file.pixels = {1, 2, 0, 0, 3, 4, 0, 0};
    return file;
}

// A valid 8-bit run-length 4 x 2 file.
BMPFile RunLength()
{
    BMPFile file = EightBit();
    file.width = 4;
    file.compression = 1;
    // A run of four 1s and an end of line make the bottom row; then an absolute run of 4 gives 1,
    // 2, 3, 4 and the end of bitmap closes the top row. Four is even, so the absolute run has no
    // padding byte.
    file.pixels = {4, 1, 0, 0, 0, 4, 1, 2, 3, 4, 0, 1};
    return file;
}

TEST_F(BMPBadInputTest, LyingHeadersAndDataAreRefusedWithTheirError)
{
    struct Case {
        const char* name;
        // Edits a fresh EightBit file before it is built, so the offset written follows the change
        // unless pixelOffset is set.
        std::function<void(BMPFile&)> change;
        std::uint32_t code;
    };
    // In the unchanged file the palette takes bytes 54 to 1077 and the file ends after 1086. A
    // pixel offset of 100 therefore lands in the palette, and 100000 lies past the end.
    const std::vector<Case> cases = {
        {"header size 0", [](BMPFile& f) { f.headerSize = 0; }, kErrorImageFormatNotSupported},
        {"header size 11", [](BMPFile& f) { f.headerSize = 11; }, kErrorImageFormatNotSupported},
        {"header size 14, short of the bit count", [](BMPFile& f) { f.headerSize = 14; },
         kErrorImageFormatNotSupported},
        {"header larger than the header buffer", [](BMPFile& f) { f.headerSize = 1029; },
         kErrorImageFormatNotSupported},
        {"header size 0xFFFFFFFF", [](BMPFile& f) { f.headerSize = 0xFFFFFFFF; }, kErrorImageFormatNotSupported},
        {"palette with a 108-byte header", [](BMPFile& f) { f.headerSize = 108; }, kErrorImageFormatNotSupported},
        {"2 bits a pixel", [](BMPFile& f) { f.bits = 2; }, kErrorImageDepthNotHandled},
        {"0 bits a pixel", [](BMPFile& f) { f.bits = 0; }, kErrorImageDepthNotHandled},
        {"64 bits a pixel", [](BMPFile& f) { f.bits = 64; }, kErrorImageDepthNotHandled},
        {"4-bit run-length compression", [](BMPFile& f) { f.compression = 2; }, kErrorImageFormatNotSupported},
        {"unknown compression", [](BMPFile& f) { f.compression = 4; }, kErrorImageFormatNotSupported},
        {"16 bits with bit fields",
         [](BMPFile& f) {
             f.bits = 16;
             f.compression = 3;
         },
         kErrorImageFormatNotSupported},
        {"width 0", [](BMPFile& f) { f.width = 0; }, kErrorInvalidValue},
        {"negative width", [](BMPFile& f) { f.width = -2; }, kErrorInvalidValue},
        {"height 0", [](BMPFile& f) { f.height = 0; }, kErrorInvalidValue},
        {"width past the largest side", [](BMPFile& f) { f.width = kBMPLargestSide + 1; }, kErrorInvalidValue},
        {"height past the largest side", [](BMPFile& f) { f.height = kBMPLargestSide + 1; }, kErrorInvalidValue},
        {"rows stored top row first", [](BMPFile& f) { f.height = -2; }, kErrorImageFormatNotSupported},
        {"pixel block past 2 GB",
         [](BMPFile& f) {
             f.bits = 32;
             f.width = 0x7FFFFFFF;
             f.height = 0x7FFFFFFF;
         },
         kErrorInvalidValue},
        {"rows past the 32-bit range",
         [](BMPFile& f) {
             // 0x40000000 pixels of 4 bytes make exactly 2 to the power 32, which would wrap to a
             // row size of 0 in 32-bit arithmetic.
             f.bits = 32;
             f.width = 0x40000000;
         },
         kErrorInvalidValue},
        {"pixel offset inside the palette", [](BMPFile& f) { f.pixelOffset = 100; }, kErrorImageFormatNotSupported},
        {"pixel offset past the end", [](BMPFile& f) { f.pixelOffset = 100000; }, kErrorEndOfStream},
        {"short palette",
         [](BMPFile& f) {
             // Leaves 250 of the 256 entries with nothing behind them. The computed pixel offset
             // drops to 1054 as well, inside the space of a full palette, yet the end of the data
             // is the error expected.
             f.palette.resize(1000);
             f.pixels.clear();
         },
         kErrorEndOfStream},
        {"height larger than the data", [](BMPFile& f) { f.height = 3; }, kErrorEndOfStream},
        {"width larger than the data", [](BMPFile& f) { f.width = 100; }, kErrorEndOfStream},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BMPFile file = EightBit();
        c.change(file);
        WriteFile("bad.bmp", BuildBMP(file));
        EXPECT_EQ(ImageReadBMP("bad.bmp"), nullptr);
        // Checking the code as well as the null keeps a case from passing because the file was
        // refused for some other reason.
        EXPECT_EQ(TakeError().code, c.code);
    }
}

TEST_F(BMPBadInputTest, BrokenRunLengthDataIsRefused)
{
    struct Case {
        const char* name;
        std::vector<std::uint8_t> pixels;
        std::uint32_t code;
    };
    // The rows are 4 bytes wide, so a run of 5, runs of 3 and 2, and an absolute run of 5 each go
    // one byte too far. The last two cases fill the bottom row correctly but stop before its end
    // of line, or before the second row.
    const std::vector<Case> cases = {
        {"delta escape", {0, 2, 1, 1, 0, 1}, kErrorImageFormatNotSupported},
        {"run past the row buffer", {5, 1, 0, 0}, kErrorImageFormatNotSupported},
        {"runs adding up past the row buffer", {3, 1, 2, 1, 0, 0}, kErrorImageFormatNotSupported},
        {"absolute run past the row buffer", {0, 5, 1, 2, 3, 4, 5, 0}, kErrorImageFormatNotSupported},
        {"absolute run cut short", {0, 4, 1, 2}, kErrorEndOfStream},
        {"no end of line", {4, 1}, kErrorEndOfStream},
        {"fewer rows than the height", {4, 1, 0, 0}, kErrorEndOfStream},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BMPFile file = RunLength();
        file.pixels = c.pixels;
        WriteFile("bad.bmp", BuildBMP(file));
        EXPECT_EQ(ImageReadBMP("bad.bmp"), nullptr);
        EXPECT_EQ(TakeError().code, c.code);
    }
}

// Run-length data that ends the bitmap early leaves the rest blank, so a few bytes could otherwise
// claim an image of any size and cost its whole allocation and conversion.
TEST_F(BMPBadInputTest, RunLengthFileClaimingMillionsOfRowsIsRefusedAtTheHeader)
{
    BMPFile file = RunLength();
    // This is 16437502 rows of 4 bytes, about 65 MB of indices claimed by 12 bytes of run-length
    // data.
    file.height = 0xFAD0FE;
    WriteFile("tall.bmp", BuildBMP(file));
    EXPECT_EQ(ImageReadBMP("tall.bmp"), nullptr);
    EXPECT_EQ(TakeError().code, kErrorInvalidValue);

    // The largest side itself is read.
    file.height = kBMPLargestSide;
    // The data still describes only two rows; its end of bitmap code is what lets so tall an image
    // be read.
    WriteFile("tallest.bmp", BuildBMP(file));
    Image* image = ImageReadBMP("tallest.bmp");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->height, kBMPLargestSide);
    ImageDestroy(image);
}

TEST_F(BMPBadInputTest, WrongSignatureIsRefused)
{
    std::vector<std::uint8_t> bytes = BuildBMP(EightBit());
    // The first byte stays right, so this passes only if the second one is compared too.
    bytes[1] = 'X';
    WriteFile("bad.bmp", bytes);
    EXPECT_EQ(ImageReadBMP("bad.bmp"), nullptr);
    EXPECT_EQ(TakeError().code, kErrorImageFormatNotSupported);
}

TEST_F(BMPBadInputTest, EveryTruncationIsRefused)
{
    for (BMPFile file : {EightBit(), RunLength()}) {
        file.coloursUsed = 5;
        // Five entries still cover the indices 0 to 4 used by both files, and bring them down from
        // 1086 and 1090 bytes to 82 and 86, which leaves far fewer lengths to cut at.
        file.palette = BMPPalette(5, 4);
        ExpectEveryTruncationRefused(BuildBMP(file), &ImageReadBMP);
    }
}

}  // namespace
}  // namespace ox::testing
