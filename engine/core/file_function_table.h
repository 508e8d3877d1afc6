#pragma once
// The file functions the core opens, reads, writes and looks for files through (named-file and
// file-handle streams, the image and DDS searches along the image path), in one table. The core
// names what it needs here and the toolkits' file-system manager installs its file functions when
// it opens, so the core depends on nothing above it; a test may install a recording table. With no
// table installed every operation fails cleanly: opens give null, reads and writes move nothing,
// seeks and tells give -1, a file is at its end and no file exists.

#include <cstddef>

namespace ox {

// A file of the installed file functions; the core only hands it back to them.
struct FileSystemFile;

struct FileFunctionTable {
    // Mode texts as the C library's; null when the file cannot be opened.
    FileSystemFile* (*open)(const char* path, const char* mode);
    int (*close)(FileSystemFile* file);  // 0 on success
    // The number of whole items moved.
    std::size_t (*read)(void* buffer, std::size_t itemSize, std::size_t count, FileSystemFile* file);
    std::size_t (*write)(const void* buffer, std::size_t itemSize, std::size_t count, FileSystemFile* file);
    // Origin 0 from the start, 1 from the current position, 2 from the end; 0, or -1 when refused.
    int (*seek)(FileSystemFile* file, long offset, int origin);
    long (*tell)(const FileSystemFile* file);  // -1 marks a file that cannot be used
    int (*atEnd)(const FileSystemFile* file);  // non-zero at or past the end
    int (*exists)(const char* path);           // non-zero for an existing file or folder
};

// The table in use: the installed one, or the one whose every operation fails.
const FileFunctionTable& FileFunctionTableGet();
// Installs the table (kept by pointer, so it must outlive its use); null removes it.
void FileFunctionTableInstall(const FileFunctionTable* table);

}  // namespace ox
