/*
 * Checks that registering the file readers puts png and bmp into the image module's format list,
 * and what is left when that registration fails. The first test walks the list and then reads real
 * files by name. The second fills the list while the engine's allocator refuses memory, so that
 * the registration has nowhere to put a format.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/core/error.h"
#include "engine/core/image_formats.h"
#include "engine/core/memory.h"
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
    // Png is expected at the head with bmp right behind it, although the refusal test below relies
    // on bmp being registered before png.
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
    // The files are made by calling the writers directly, because the registered formats carry
    // none.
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

Image* ReadNothing(const char*)
{
    return nullptr;
}

void* RefuseMemory(std::size_t, MemoryHint)
{
    return nullptr;
}

// Formats are registered as "png" but listed with a leading dot, so the search needs ".png".
const ImageFileFormat* FindRegistered(const char* lowerExtension)
{
    for (const ImageFileFormat* format = ImageModuleData()->firstFormat; format; format = format->next) {
        if (std::strcmp(format->lowerExtension, lowerExtension) == 0) {
            return format;
        }
    }
    return nullptr;
}

TEST_F(ImageFileReadersTest, ARefusedBmpRegistrationLeavesPngUntried)
{
    // A png format registered beforehand keeps its reader unless the png registration runs.
    ASSERT_EQ(ImageRegisterFileFormat("png", &ReadNothing, nullptr), 1);
    MemoryFunctions* memory = EngineGetMemoryFunctions();
    // The table is the engine's own, so a copy is kept to put the allocator back before the test
    // ends.
    const MemoryFunctions kept = *memory;
    memory->alloc = &RefuseMemory;
    // Formats that fill what the format list holds without asking for memory.
    bool full = false;
    // The bound of 64 ends the loop even if registrations never start to fail.
    for (int i = 0; i < 64 && !full; ++i) {
        const std::string filler = "x" + std::to_string(i);
        full = ImageRegisterFileFormat(filler.c_str(), &ReadNothing, nullptr) == 0;
    }
    ASSERT_TRUE(full);
    // Drops the error of the last filler, so that the code checked below comes from the readers'
    // registration.
    TakeError();

    EXPECT_FALSE(ImageRegisterFileReaders());
    *memory = kept;
    EXPECT_EQ(TakeError().code, kErrorOutOfMemory);
    EXPECT_EQ(FindRegistered(".bmp"), nullptr);
    const ImageFileFormat* png = FindRegistered(".png");
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(png->read, &ReadNothing);
}

}  // namespace
}  // namespace ox::testing
