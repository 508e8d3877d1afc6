#pragma once

#include "engine/toolkits/file_system.h"

#include <cstdint>

// The file system over POSIX files. A path is served under the file system's root: the part after
// the path's first colon (the whole path when it has none) is taken relative to the root folder, and
// both go through the platform's translation of Windows-style names (separators, letter case). There
// are no drives: a root that is only a device, such as "C:", is the current folder. An empty root takes
// paths as they stand, absolute ones included (the file system of files dropped on the window).
namespace ox {

// A new, unregistered file system with that many file slots, or null when one of that name is
// registered, another has the same root, the maximum is reached or the slot count is negative.
FileSystem* PosixFileSystemCreate(std::int32_t slots, const char* root, const char* name);

// The block size of the file system that holds the root folder; 0 when it cannot be asked.
std::uint32_t PosixFileSystemGetSectorSize(const char* root);

}  // namespace ox
