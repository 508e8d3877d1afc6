/*
 * Writes a zip from entries held in memory. Each entry's bytes are staged as a file with a fixed
 * time, then added under the name derived from the game's path.
 */
#include "content/builder/level_archive.h"

#include "content/builder/output_files.h"
#include "presentation/archive_writer.h"
#include "world/level_archive_entry.h"

#include <sys/time.h>

namespace content {

namespace {

// 2020-01-01 00:00:00 UTC: any fixed moment after the zip format's 1980 would do.
constexpr time_t kEntryTime = 1577836800;

bool StageEntryFile(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    // Access and modification time are both set; a failure here fails the entry, as the archive
    // would otherwise carry the build's time.
    const timeval times[2] = {{kEntryTime, 0}, {kEntryTime, 0}};
    return WriteBinaryFile(path, bytes) && ::utimes(path.c_str(), times) == 0;
}

}  // namespace

bool WriteLevelArchive(const std::string& gamePath, const std::string& outputPath, const std::string& scratchFolder,
                       const std::vector<SArchiveEntry>& entries, std::string& error)
{
    MakeParentFolders(outputPath);
    gd::SArchiveHandle* archive =
        gd::CreateArchiveWriter(const_cast<char*>(outputPath.c_str()), 0, gd::kArchiveFileName);
    if (!archive) {
        error = "cannot create " + outputPath;
        return false;
    }
    bool written = true;
    for (const SArchiveEntry& entry : entries) {
        std::string name;
        // The extension tells the staged files apart, so ".bsp" becomes "entry.bsp".
        const std::string staged = scratchFolder + "/entry" + entry.extension;
        if (!gd::LevelArchiveEntryName(gamePath, entry.extension, name) || !StageEntryFile(staged, entry.bytes) ||
            gd::AddArchiveItem(archive, name.c_str(), staged.c_str(), 0, gd::kArchiveFileName) != gd::kArchiveOk) {
            error = "cannot add the " + entry.extension + " entry to " + outputPath;
            written = false;
            break;
        }
    }
    // The close comes first in the condition so that it also runs after a failed entry; testing
    // written then keeps that entry's error from being replaced.
    if (gd::CloseArchiveWriter(archive) != gd::kArchiveOk && written) {
        error = "cannot finish " + outputPath;
        written = false;
    }
    return written;
}

}  // namespace content
