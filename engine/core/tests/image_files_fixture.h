#pragma once

#include <string>
#include <vector>

#include "raster_driver_fixture.h"
#include "temp_folder_files.h"

namespace ox::test {

// A temp folder that the core's files come from, and a test image format whose reader turns a
// file that starts with "ok" into a 32-bit image one pixel high, one pixel per byte of the file with
// the byte as red (green and blue 0, alpha 255); other files do not decode.
class ImageFilesTest : public RasterDriverTest {
protected:
    void SetUp() override;
    void TearDown() override;

    void WriteFile(const std::string& relative, const std::string& content) const;

    static Image* Read(const char* fileName);
    static int Write(Image* image, const char* fileName);

    // The names the reader and writer were handed.
    static std::vector<std::string>& Reads();
    static std::vector<std::string>& Writes();

    // The temp folder, kept where the reader, a plain function, finds it.
    static TempFolderFiles& Folder();
};

}  // namespace ox::test
