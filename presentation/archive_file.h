#pragma once

#include "platform/win32/win32_types.h"

#include <cstdint>
#include <string>

// The files under the archive layer. An open file travels through the archive interfaces as a HANDLE
// that carries a POSIX file descriptor; file names are Windows-style and go through the platform's
// path conversion.

HANDLE ArchiveFileHandle(int descriptor);
int ArchiveFileDescriptor(HANDLE handle);

// True for a descriptor of a regular file: only those can be read and written at any position.
bool IsDiskFile(int descriptor);

// The current folder followed by a separator: relative target names are taken under it.
std::string CurrentArchiveBaseFolder();

// True when the name starts with a separator or has a device colon as its second character.
bool IsAbsoluteArchiveName(const std::string& name);

// The POSIX path of a target name: an absolute name as it stands, a relative one under the base folder.
std::string ArchiveTargetPath(const std::string& baseFolder, const std::string& name);

// Opens an existing file for reading; -1 when it cannot be opened.
int OpenArchiveFileForReading(const std::string& name);

// Creates the file or empties the existing one, for writing; -1 on failure. A read-only file keeps
// its owner from writing to it later, as the archive's attributes ask.
int CreateArchiveFile(const std::string& path, bool readOnly);

// Creates each folder of the path in turn, from the outermost; folders that exist are kept.
void CreateArchiveFolders(const std::string& path);

// Writes all bytes at the descriptor's position; false when the file takes fewer.
bool WriteAllToArchiveFile(int descriptor, const void* bytes, std::size_t size);

// Sets a file's access and modification times from FILETIME values (100 ns ticks since 1601).
void SetArchiveFileTimes(int descriptor, std::uint64_t accessTime, std::uint64_t modificationTime);
