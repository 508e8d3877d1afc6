/*
 * Each test gets an open toolkit, a temp folder and helpers that write metrics text and generated
 * PNG pictures into it. Teardown closes the toolkit first, then the folder its fonts were read
 * from, and the base fixture last. Pictures are painted pixel by pixel in memory and then saved
 * with the engine's own PNG writer.
 */
#include "engine/toolkit2d/tests/font2d_fixture.h"

#include <cstring>

#include "engine/core/image.h"
#include "engine/toolkit2d/font2d.h"
#include "engine/toolkit2d/toolkit2d.h"
#include "engine/toolkits/image_file_readers.h"
#include "engine/toolkits/png_image_file.h"

namespace ox::test {

void Font2DTest::SetUp()
{
    Toolkit2DTest::SetUp();
    ASSERT_TRUE(m_folder.Open("toolkit2d_fonts", "fonts", 8));
    ASSERT_TRUE(ImageRegisterFileReaders());
    ASSERT_EQ(Font2DSetPath("fonts/"), 1);
    // Drop any error left by the setup, so that a test sees only its own.
    TakeError();
}

void Font2DTest::TearDown()
{
    Toolkit2DClose();
    m_folder.Close();
    Toolkit2DTest::TearDown();
}

void Font2DTest::WriteText(const std::string& relative, const std::string& text) const
{
    m_folder.Write(relative, text);
}

void Font2DTest::WritePicture(const std::string& relative, std::int32_t width, std::int32_t height,
                              const std::function<void(std::int32_t, std::int32_t, std::uint8_t*)>& paint) const
{
    Image* image = ImageCreate(width, height, 32);
    ASSERT_NE(ImageAllocatePixels(image), nullptr);
    for (std::int32_t y = 0; y < height; ++y) {
        std::uint8_t* row = image->pixels + y * image->stride;
        std::memset(row, 0, static_cast<std::size_t>(4 * width));
        for (std::int32_t x = 0; x < width; ++x) {
            paint(x, y, row + 4 * x);
        }
    }
    // The empty write puts the file in place through the temp folder before the PNG writer opens
    // the same name.
    m_folder.Write(relative, "");
    EXPECT_NE(ImageWritePNG(image, relative.c_str()), nullptr);
    ImageDestroy(image);
}

void Font2DTest::WriteCellPicture(const std::string& relative, std::int32_t pitch) const
{
    WritePicture(relative, 32, 16, [pitch](std::int32_t x, std::int32_t y, std::uint8_t* rgba) {
        const bool firstBand = y == 0 && (x == 0 || x == 9 || x == 20 || x == 21);
        const bool secondBand = y == pitch && (x == 0 || x == 12 || x == 13);
        if (firstBand || secondBand || (x == 0 && y == pitch)) {
            std::memcpy(rgba, kSeparator, 4);
        } else if (x > 0 && y % pitch != 0) {
            // Only the rows between separator rows are filled, and column 0 stays clear there.
            rgba[0] = rgba[1] = rgba[2] = rgba[3] = 200;
        }
    });
}

}  // namespace ox::test
