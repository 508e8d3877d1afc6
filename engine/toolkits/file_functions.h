#pragma once

#include "engine/core/file_function_table.h"
#include "engine/toolkits/file_system.h"

#include <cstddef>
#include <cstdint>

// The engine's file functions, named after the C library's. Every file the engine opens by name goes
// through them: the path picks its file system (FileSystemManagerFindByPath), which opens the file in
// one of its slots. The engine core reaches them through its file-function table, which the
// file-system manager installs while it is open.
namespace ox {

// The core's table filled with these functions.
const FileFunctionTable& FileSystemFileFunctionTable();

// The open flags of a C library mode text; "r", "w", "a", "+" and "b" count.
std::uint32_t FileSystemModeFlags(const char* mode);

// The file, or null when no file system serves the path or the open fails.
FileSystemFile* FileSystemFOpen(const char* path, const char* mode);

// FileSystemFOpen with the open flags themselves; an asynchronous file (flag 0x10) reports each
// completed operation to the callback, with the user data.
FileSystemFile* FileSystemFOpenEx(const char* path, std::uint32_t flags, FileSystemCallback callback, void* userData);

// Replaces the file's completion callback and user data; returns the file.
FileSystemFile* FileSystemFSetCallback(FileSystemFile* file, FileSystemCallback callback, void* userData);

// Delivers the completion of an asynchronous file's pending operation to its callback; the file waits
// for nothing afterwards in any case.
void FileSystemFNotify(FileSystemFile* file);

// Closes the file and frees its slot; returns 0.
int FileSystemFClose(FileSystemFile* file);

// Reads or writes item size × count bytes; the number of whole items done (0 for an item size of 0).
std::size_t FileSystemFRead(void* buffer, std::size_t itemSize, std::size_t count, FileSystemFile* file);
std::size_t FileSystemFWrite(const void* buffer, std::size_t itemSize, std::size_t count, FileSystemFile* file);

// Origin 0 from the start, 1 from the current position, 2 from the end. 0, or -1 for another origin
// (nothing moves) or a seek the system refuses. An asynchronous file reports the new position at
// its next poll.
int FileSystemFSeek(FileSystemFile* file, long offset, int origin);

// The position; -1 for no file.
long FileSystemFTell(const FileSystemFile* file);

// Non-zero when the position is at or past the end of the file.
int FileSystemFEof(const FileSystemFile* file);

// Reads one line of at most size - 1 bytes, carriage return and line feed folded into a line feed,
// and leaves the file after it; a longer line comes in pieces. The buffer, or null when nothing was
// read (also for a size below 2, which leaves no room for a character).
char* FileSystemFGets(char* buffer, int size, FileSystemFile* file);

// Writes the text without its terminator; the bytes written.
int FileSystemFPuts(const char* text, FileSystemFile* file);

// 1 when the path names an existing file or folder on the file system that serves it, else 0.
int FileSystemFExists(const char* path);

// Frees the file's slot and closes it without the manager's lock; returns 1.
int FileSystemFRelease(FileSystemFile* file);

}  // namespace ox
