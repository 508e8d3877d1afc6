#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/core/image_formats.h"
#include "engine/toolkits/bmp_image_file.h"
#include "engine/toolkits/image_file_readers.h"
#include "engine/toolkits/png_image_file.h"
#include "engine/toolkits/tests/image_file_fixture.h"

namespace ox::testing {
namespace {

using ImageFileReadersTest = ImageFileTest;

TEST_F(ImageFileReadersTest, BothReadersAreRegisteredWithoutWritersAndReadByExtension)
{
    ASSERT_TRUE(ImageRegisterFileReaders());
    const ImageFileFormat* png = ImageModuleData()->firstFormat;
    ASSERT_NE(png, nullptr);
    EXPECT_STREQ(png->lowerExtension, ".png");
    EXPECT_EQ(png->read, &ImageReadPNG);
    EXPECT_EQ(png->write, nullptr);
    const ImageFileFormat* bmp = png->next;
    ASSERT_NE(bmp, nullptr);
    EXPECT_STREQ(bmp->upperExtension, ".BMP");
    EXPECT_EQ(bmp->read, &ImageReadBMP);
    EXPECT_EQ(bmp->write, nullptr);

    Image* image = MakeImage(3, 2, 32);
    std::memset(image->pixels, 0x40, std::size_t(image->stride) * 2);
    ASSERT_NE(ImageWriteBMP(image, "pic.bmp"), nullptr);
    ASSERT_NE(ImageWritePNG(image, "pic.png"), nullptr);
    ImageDestroy(image);
    for (const char* name : {"pic.bmp", "pic.png"}) {
        SCOPED_TRACE(name);
        Image* read = ImageRead(name);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->width, 3);
        ImageDestroy(read);
    }
}

}  // namespace
}  // namespace ox::testing
