// Reads a file of any bytes line by line with any buffer size: the first input byte is the size
// (taken as signed, so sizes below 2 are tried), the rest the file's contents.
#include "engine/toolkits/file_functions.h"
#include "engine/toolkits/file_system_manager.h"
#include "engine/toolkits/posix_file_system.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// A temp folder served by the default file system, removed when the run ends.
struct Folder {
    Folder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "file_system_lines_XXXXXX").string();
        if (!::mkdtemp(pattern.data())) {
            std::abort();
        }
        path = pattern + "/";
        ox::FileSystemManagerOpen(-1);
        ox::FileSystem* fileSystem = ox::PosixFileSystemCreate(20, path.c_str(), "unc");
        ox::FileSystemManagerRegister(fileSystem);
        ox::FileSystemManagerSetDefault(fileSystem);
    }
    ~Folder()
    {
        ox::FileSystemManagerClose();
        std::filesystem::remove_all(path);
    }
    std::string path;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    static const Folder folder;
    std::ofstream(folder.path + "lines.txt", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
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
