#pragma once
// The level archive: a zip holding the world (".bsp") and the surface grid (".bin") under the names
// the game derives from the archive's path. Each entry is staged as a file in the scratch folder and
// given one fixed time, so that the archive's bytes do not depend on when it was built.

#include <cstdint>
#include <string>
#include <vector>

namespace content {

struct SArchiveEntry {
    std::string extension;  // ".bsp", ".bin"
    std::vector<std::uint8_t> bytes;
};

// gamePath is the archive's path as the game names it ("data/levels/.../name.zip"); the archive is
// written to outputPath. False with a reason.
bool WriteLevelArchive(const std::string& gamePath, const std::string& outputPath, const std::string& scratchFolder,
                       const std::vector<SArchiveEntry>& entries, std::string& error);

}  // namespace content
