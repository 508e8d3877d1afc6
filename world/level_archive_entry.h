#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gd {

// A level archive holds its entries under a name taken from the archive's own path: the 19
// characters that follow its first 21 (fewer when the path ends earlier), then the entry's extension.
// For "./data/levels/level_01" + base name + ".zip" that is the base name.

// False, with no name, for a path shorter than 21 characters.
bool LevelArchiveEntryName(const std::string& archivePath, const std::string& extension, std::string& name);

// The first `size` bytes of the entry with that extension, found ignoring letter case and unpacked
// into memory. False when the path is too short, the archive cannot be opened, the entry is missing,
// holds fewer bytes (as the archive says, before anything is allocated) or is damaged; the archive is
// closed on every path.
bool ReadLevelArchiveEntry(const std::string& archivePath, const std::string& extension, std::uint32_t size,
                           std::vector<std::uint8_t>& data);

// The whole entry with that extension, under the same rules. Memory grows with the bytes actually
// unpacked, never ahead of them, so an archive that claims more than it holds allocates no more.
bool ReadLevelArchiveEntry(const std::string& archivePath, const std::string& extension,
                           std::vector<std::uint8_t>& data);

}  // namespace gd
