#include "image_files_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/toolkits/file_system_manager.h"
#include "engine/toolkits/posix_file_system.h"

namespace ox::test {

void ImageFilesTest::SetUp()
{
    RasterDriverTest::SetUp();
    Reads().clear();
    Writes().clear();
    std::string pattern = (std::filesystem::temp_directory_path() / "images_XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    Folder() = pattern + "/";
    FileSystemManagerOpen(-1);
    FileSystem* fileSystem = PosixFileSystemCreate(4, Folder().c_str(), "img");
    ASSERT_NE(fileSystem, nullptr);
    ASSERT_EQ(FileSystemManagerRegister(fileSystem), 1);
    FileSystemManagerSetDefault(fileSystem);
}

void ImageFilesTest::TearDown()
{
    FileSystemManagerClose();
    std::filesystem::remove_all(Folder());
    RasterDriverTest::TearDown();
}

void ImageFilesTest::WriteFile(const std::string& relative, const std::string& content) const
{
    std::filesystem::create_directories(std::filesystem::path(Folder() + relative).parent_path());
    std::ofstream(Folder() + relative, std::ios::binary) << content;
}

Image* ImageFilesTest::Read(const char* fileName)
{
    Reads().emplace_back(fileName);
    std::ifstream in(Folder() + fileName, std::ios::binary);
    const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (content.rfind("ok", 0) != 0) {
        return nullptr;
    }
    Image* image = MakeImage(static_cast<std::int32_t>(content.size()), 1);
    for (std::size_t x = 0; x < content.size(); ++x) {
        PixelAt(image, static_cast<std::int32_t>(x), 0) = ColorRGBA{static_cast<std::uint8_t>(content[x]), 0, 0, 255};
    }
    return image;
}

int ImageFilesTest::Write(Image*, const char* fileName)
{
    Writes().emplace_back(fileName);
    return 1;
}

std::vector<std::string>& ImageFilesTest::Reads()
{
    static std::vector<std::string> names;
    return names;
}

std::vector<std::string>& ImageFilesTest::Writes()
{
    static std::vector<std::string> names;
    return names;
}

std::string& ImageFilesTest::Folder()
{
    static std::string folder;
    return folder;
}

}  // namespace ox::test
