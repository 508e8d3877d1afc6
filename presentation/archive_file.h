#pragma once

#include "platform/win32/win32_types.h"

#include <cstdint>
#include <optional>
#include <string>

namespace gd {

// The files under the archive layer. An open file travels through the archive interfaces as a HANDLE
// that carries a POSIX file descriptor; file names are Windows-style and go through the platform's
// path conversion.

HANDLE ArchiveFileHandle(int descriptor);
int ArchiveFileDescriptor(HANDLE handle);

// True for a descriptor of a regular file: only those can be read and written at any position.
bool IsDiskFile(int descriptor);

// The current folder followed by a separator: relative target names are taken under it.
std::string CurrentArchiveBaseFolder();

// The POSIX path of a target name under the base folder, with the folders it names created one by
// one from the outermost (for a folder target, all of them; for a file, those before its last
// component). Empty, with nothing created, when the name could lead out of the base folder: an
// absolute name (a leading separator or a device colon as its second character), a ".." component,
// or a folder that exists and resolves outside the base folder, as a link may.
std::optional<std::string> ConfinedArchiveTarget(const std::string& baseFolder, const std::string& name, bool folder);

// Opens an existing file for reading; -1 when it cannot be opened.
int OpenArchiveFileForReading(const std::string& name);

// Creates the file or empties the existing one, for writing; -1 on failure, and for a link, which
// could lead anywhere. A read-only file keeps its owner from writing to it later, as the archive's
// attributes ask.
int CreateArchiveFile(const std::string& path, bool readOnly);

// Writes all bytes at the descriptor's position; false when the file takes fewer.
bool WriteAllToArchiveFile(int descriptor, const void* bytes, std::size_t size);

// Sets a file's access and modification times from FILETIME values (100 ns ticks since 1601).
void SetArchiveFileTimes(int descriptor, std::uint64_t accessTime, std::uint64_t modificationTime);

}  // namespace gd
