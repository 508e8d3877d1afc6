/*
 * Backs the tests' file reading with a temp folder and a small test format, and logs the names its
 * reader and writer receive. Reader and writer are plain functions, so folder and logs are
 * function-local statics that outlive each test; SetUp therefore clears the logs.
 */
#include "image_files_fixture.h"

namespace ox::test {

void ImageFilesTest::SetUp()
{
    RasterDriverTest::SetUp();
    Reads().clear();
    Writes().clear();
    ASSERT_TRUE(Folder().Open("images"));
}

void ImageFilesTest::TearDown()
{
    Folder().Close();
    RasterDriverTest::TearDown();
}

void ImageFilesTest::WriteFile(const std::string& relative, const std::string& content) const
{
    Folder().Write(relative, content);
}

Image* ImageFilesTest::Read(const char* fileName)
{
    // Logged before decoding, so files that fail to decode are recorded too.
    Reads().emplace_back(fileName);
    const std::vector<std::uint8_t> content = Folder().Read(fileName);
    if (content.size() < 2 || content[0] != 'o' || content[1] != 'k') {
        return nullptr;
    }
    // The two marker bytes become pixels as well, so "ok!" gives width 3.
    Image* image = MakeImage(static_cast<std::int32_t>(content.size()), 1);
    for (std::size_t x = 0; x < content.size(); ++x) {
        PixelAt(image, static_cast<std::int32_t>(x), 0) = ColorRGBA{content[x], 0, 0, 255};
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

TempFolderFiles& ImageFilesTest::Folder()
{
    static TempFolderFiles folder;
    return folder;
}

}  // namespace ox::test
