/*
 * Runs image-file tests against a started engine whose default file system is a temp folder, and
 * holds the helpers those tests share. SetUp starts the engine before opening the folder, and
 * TearDown undoes the two in reverse. WriteFile and ReadFile reach the folder directly, while the
 * code under test opens the same names through the engine. The engine's error slot is shared
 * state, so tests empty it with TakeError after provoking a failure.
 */
#include "engine/toolkits/tests/image_file_fixture.h"

#include "engine/toolkits/tests/image_engine_start.h"

namespace ox::testing {

void ImageFileTest::SetUp()
{
    ASSERT_TRUE(StartImageEngine(nullptr));
    ASSERT_TRUE(m_served.Open("image_files", "img", 8));
    // An error left over from the start would otherwise be taken for the first one a test
    // provokes.
    TakeError();
}

void ImageFileTest::TearDown()
{
    m_served.Close();
    StopImageEngine();
}

void ImageFileTest::WriteFile(const std::string& name, const std::vector<std::uint8_t>& bytes) const
{
    m_served.Write(name, bytes);
}

std::vector<std::uint8_t> ImageFileTest::ReadFile(const std::string& name) const
{
    return m_served.Read(name);
}

void ImageFileTest::ExpectEveryTruncationRefused(const std::vector<std::uint8_t>& bytes,
                                                 Image* (*read)(const char* path))
{
    // The folder is opened with 8 file slots, so a reader that kept one after each failure would
    // run out within the first cuts and could not open the whole file at the end.
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        SCOPED_TRACE(length);
        WriteFile("cut", std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(length)));
        EXPECT_EQ(read("cut"), nullptr);
        const std::uint32_t code = TakeError().code;
        EXPECT_TRUE(code == kErrorEndOfStream || code == kErrorImageFormatNotSupported) << std::hex << code;
    }
    WriteFile("whole", bytes);
    Image* image = read("whole");
    ASSERT_NE(image, nullptr);
    ImageDestroy(image);
}

bool ImageFileTest::UseDeviceThatFailsWrites()
{
    if (!std::filesystem::exists("/dev/full")) {
        return false;
    }
    FileSystem* devices = PosixFileSystemCreate(2, "/dev/", "dev");
    EXPECT_NE(devices, nullptr);
    EXPECT_EQ(FileSystemManagerRegister(devices), 1);
    FileSystemManagerSetDefault(devices);
    return true;
}

EngineError ImageFileTest::TakeError()
{
    EngineError error{};
    ErrorGet(&error);
    return error;
}

Image* ImageFileTest::MakeImage(std::int32_t width, std::int32_t height, std::int32_t depth)
{
    Image* image = ImageCreate(width, height, depth);
    EXPECT_NE(image, nullptr);
    EXPECT_NE(ImageAllocatePixels(image), nullptr);
    return image;
}

ColorRGBA& ImageFileTest::PixelAt(const Image* image, std::int32_t x, std::int32_t y)
{
    // The row is found in bytes and then indexed in four-byte pixels, so this holds only for
    // images of depth 32.
    return reinterpret_cast<ColorRGBA*>(ImageRow(image, y))[x];
}

std::uint8_t& ImageFileTest::IndexAt(const Image* image, std::int32_t x, std::int32_t y)
{
    return ImageRow(image, y)[x];
}

Channels ChannelsOf(const ColorRGBA& colour)
{
    return Channels{colour.red, colour.green, colour.blue, colour.alpha};
}

}  // namespace ox::testing
