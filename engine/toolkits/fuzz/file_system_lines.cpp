// Reads a file of any bytes line by line with any buffer size: the first input byte is the size
// (taken as signed, so sizes below 2 are tried), the rest the file's contents.
#include "engine/toolkits/file_functions.h"
#include "engine/toolkits/tests/served_temp_folder.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// A temp folder served by the default file system, removed when the run ends.
ox::testing::ServedTempFolder& Folder()
{
    static ox::testing::ServedTempFolder folder;
    if (folder.Path().empty() && !folder.Open("file_system_lines", "unc", 20)) {
        std::abort();
    }
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    Folder().Write("lines.txt", data + 1, size - 1);
    int bufferSize = static_cast<std::int8_t>(data[0]);
    std::vector<char> buffer(static_cast<std::size_t>(bufferSize > 0 ? bufferSize : 1));
    ox::FileSystemFile* file = ox::FileSystemFOpen("lines.txt", "rb");
    if (!file) {
        std::abort();
    }
    std::size_t lines = 0;
    while (ox::FileSystemFGets(buffer.data(), bufferSize, file)) {
        if (++lines > size) {
            std::abort();  // every line consumes at least one byte of the file
        }
    }
    ox::FileSystemFClose(file);
    return 0;
}
