// Reads arbitrary bytes as a level archive's terrain entry at the sizes of a 2 x 2 and a 3 x 3 grid,
// and whole: whatever the archive claims, nothing may be read or written outside the blocks, and a
// sized read that succeeds gives exactly the size asked for.
#include "world/level_archive_entry.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The level path form: a 21-character folder part, then the 19-character base name of the entry,
// here in a private folder removed at the end of the run. The working directory stays as it is: the
// fuzzer reads its corpus relative to it.
constexpr const char* kFolderPattern = "/tmp/skl-fuzz-XXXXXX";
constexpr const char* kArchiveName = "/skarnholm_valley_01.zip";

std::string g_folder;

void RemoveFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(g_folder, ignored);
}

std::string MakeArchivePath()
{
    std::string folder = kFolderPattern;
    if (!mkdtemp(folder.data())) {
        std::abort();
    }
    g_folder = folder;
    std::atexit(&RemoveFolder);
    return folder + kArchiveName;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string archivePath = MakeArchivePath();
    std::ofstream(archivePath, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    for (const std::uint32_t needed : {2u * 2u * 17u, 3u * 3u * 17u}) {
        std::vector<std::uint8_t> entry;
        if (gd::ReadLevelArchiveEntry(archivePath, ".bin", needed, entry) && entry.size() != needed) {
            std::abort();
        }
    }
    std::vector<std::uint8_t> whole;
    gd::ReadLevelArchiveEntry(archivePath, ".bin", whole);
    return 0;
}
