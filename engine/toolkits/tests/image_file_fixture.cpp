#include "engine/toolkits/tests/image_file_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/toolkits/file_system_manager.h"
#include "engine/toolkits/posix_file_system.h"
#include "engine/toolkits/tests/image_engine_start.h"

namespace ox::testing {

void ImageFileTest::SetUp()
{
    ASSERT_TRUE(StartImageEngine(nullptr));
    std::string pattern = (std::filesystem::temp_directory_path() / "image_files_XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder_ = pattern + "/";
    FileSystemManagerOpen(-1);
    FileSystem* fileSystem = PosixFileSystemCreate(8, folder_.c_str(), "img");
    ASSERT_NE(fileSystem, nullptr);
    ASSERT_EQ(FileSystemManagerRegister(fileSystem), 1);
    FileSystemManagerSetDefault(fileSystem);
    TakeError();
}

void ImageFileTest::TearDown()
{
    FileSystemManagerClose();
    std::filesystem::remove_all(folder_);
    StopImageEngine();
}

void ImageFileTest::WriteFile(const std::string& name, const std::vector<std::uint8_t>& bytes) const
{
    std::ofstream out(folder_ + name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::uint8_t> ImageFileTest::ReadFile(const std::string& name) const
{
    std::ifstream in(folder_ + name, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void ImageFileTest::ExpectEveryTruncationRefused(const std::vector<std::uint8_t>& bytes,
                                                 Image* (*read)(const char* path))
{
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
