/*
 * Offers C-style file calls on top of the registered file systems. Opening and existence checks
 * look up the file system by path; later calls reach it through the file's owner and its
 * fileOperations table. Most calls accept a null file and answer a neutral value, but a file that
 * is passed must have its owner set. For asynchronous files, FileSystemFSeek marks the operation
 * as pending and FileSystemFNotify later reports it to the callback.
 */
#include "engine/toolkits/file_functions.h"

#include "engine/toolkits/file_system_manager.h"

#include <cstdint>
#include <cstring>

namespace ox {

// Letters count wherever they stand, so "rb+" and "r+b" give the same flags. "r" gives 0x1, "w"
// 0x6, "w+" 0x7 and "ab" 0xE; a null mode or one without r, w or a gives 0.
std::uint32_t FileSystemModeFlags(const char* mode)
{
    if (!mode) {
        return 0;
    }
    bool plus = std::strchr(mode, '+') != nullptr;
    std::uint32_t flags = 0;
    if (std::strchr(mode, 'r')) {
        flags |= plus ? kFileSystemRead | kFileSystemWrite | kFileSystemAppend : kFileSystemRead;
    }
    if (std::strchr(mode, 'w')) {
        flags |= kFileSystemWrite | kFileSystemCreate | (plus ? kFileSystemRead : 0);
    }
    if (std::strchr(mode, 'a')) {
        flags |= kFileSystemWrite | kFileSystemAppend | (plus ? kFileSystemRead : 0);
        flags |= std::strchr(mode, 'b') ? kFileSystemCreate : 0;
    }
    return flags;
}

// Sets no callback, yet the file may still be asynchronous through the file system's default;
// FileSystemFSetCallback can add one afterwards.
FileSystemFile* FileSystemFOpen(const char* path, const char* mode)
{
    FileSystem* fileSystem = FileSystemManagerFindByPath(path);
    return fileSystem ? FileSystemOpenFile(fileSystem, path, FileSystemModeFlags(mode)) : nullptr;
}

FileSystemFile* FileSystemFOpenEx(const char* path, std::uint32_t flags, FileSystemCallback callback, void* userData)
{
    FileSystem* fileSystem = FileSystemManagerFindByPath(path);
    return fileSystem ? FileSystemOpenFile(fileSystem, path, flags, callback, userData) : nullptr;
}

FileSystemFile* FileSystemFSetCallback(FileSystemFile* file, FileSystemCallback callback, void* userData)
{
    if (file) {
        file->callback = callback;
        file->userData = userData;
    }
    return file;
}

void FileSystemFNotify(FileSystemFile* file)
{
    if (!file) {
        return;
    }
    const FileSystemPendingOperation operation = file->pending;
    // Cleared before the callback runs, so that an operation the callback starts on this file
    // keeps its own pending mark.
    file->pending = FileSystemPendingOperation::None;
    if (!file->asynchronous || operation == FileSystemPendingOperation::None || !file->callback) {
        return;
    }
    // A seek reports the low 32 bits of the position: 0x100000010 arrives as 0x10.
    const std::uint32_t value =
        operation == FileSystemPendingOperation::Seek ? static_cast<std::uint32_t>(file->position) : file->resultValue;
    file->callback(file, value, file->state, operation, file->userData);
}

int FileSystemFClose(FileSystemFile* file)
{
    if (file) {
        FileSystemCloseFile(file);
    }
    return 0;
}

namespace {

// The byte count of item size × count, or 0 when there is nothing to move or it would not fit.
std::size_t TransferBytes(std::size_t itemSize, std::size_t count)
{
    // The zero test must come first, as it guards the division. The division finds an overflow
    // without causing one: for items of 4 bytes, any count above SIZE_MAX / 4 gives 0.
    return itemSize == 0 || count > SIZE_MAX / itemSize ? 0 : itemSize * count;
}

}  // namespace

std::size_t FileSystemFRead(void* buffer, std::size_t itemSize, std::size_t count, FileSystemFile* file)
{
    std::size_t bytes = TransferBytes(itemSize, count);
    if (!buffer || !file || bytes == 0) {
        return 0;
    }
    // Whole items only: 10 bytes read in items of 4 count as 2. An item size of 0 has already
    // returned above, so the division holds.
    return file->owner->fileOperations.read(file, buffer, bytes) / itemSize;
}

std::size_t FileSystemFWrite(const void* buffer, std::size_t itemSize, std::size_t count, FileSystemFile* file)
{
    std::size_t bytes = TransferBytes(itemSize, count);
    if (!buffer || !file || bytes == 0) {
        return 0;
    }
    return file->owner->fileOperations.write(file, buffer, bytes) / itemSize;
}

int FileSystemFSeek(FileSystemFile* file, long offset, int origin)
{
    // Indexed by the C origin, 0 to 2, to give the file systems' own values, 1 to 3.
    static constexpr FileSystemSeekOrigin kOrigins[] = {FileSystemSeekOrigin::Start, FileSystemSeekOrigin::Current,
                                                        FileSystemSeekOrigin::End};
    if (!file || origin < 0 || origin > 2) {
        return -1;
    }
    // Marked ahead of the seek call, so the operation already stands as pending when the file
    // system takes it up.
    if (file->asynchronous) {
        file->state = FileSystemFileState::Busy;
        file->pending = FileSystemPendingOperation::Seek;
    }
    return file->owner->fileOperations.seek(file, offset, kOrigins[origin]) < 0 ? -1 : 0;
}

long FileSystemFTell(const FileSystemFile* file)
{
    return file ? static_cast<long>(file->position) : -1;
}

int FileSystemFEof(const FileSystemFile* file)
{
    // A null file counts as ended, so a loop that reads until the end stops.
    return !file || file->owner->fileOperations.atEnd(file) ? 1 : 0;
}

// Reads a whole block at once, looks for the line end in it and seeks back over what lies beyond.
// With size 16 and a file starting "ab", carriage return, line feed, 15 bytes are read, the buffer
// becomes "ab" and a line feed, and a seek of -11 leaves the position at 4.
char* FileSystemFGets(char* buffer, int size, FileSystemFile* file)
{
    if (!buffer || !file || size < 2) {
        return nullptr;
    }
    std::size_t count = file->owner->fileOperations.read(file, buffer, static_cast<std::size_t>(size - 1));
    if (count == 0) {
        return nullptr;
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (buffer[i] == '\r' && i + 1 < count && buffer[i + 1] == '\n') {
            // Closes the gap over the carriage return, so buffer[i] is now the line feed that the
            // next test finds.
            std::memmove(buffer + i, buffer + i + 1, count - i - 1);
            --count;
        }
        if (buffer[i] == '\n') {
            // Stays inside the buffer, because at most size - 1 bytes were read.
            buffer[i + 1] = '\0';
            std::size_t beyond = count - (i + 1);
            if (beyond > 0) {
                std::int64_t back = -static_cast<std::int64_t>(beyond);
                file->owner->fileOperations.seek(file, back, FileSystemSeekOrigin::Current);
            }
            return buffer;
        }
    }
    buffer[count] = '\0';
    return buffer;
}

int FileSystemFPuts(const char* text, FileSystemFile* file)
{
    std::size_t length = text ? std::strlen(text) : 0;
    if (!file || length == 0) {
        return 0;
    }
    return static_cast<int>(file->owner->fileOperations.write(file, text, length));
}

int FileSystemFExists(const char* path)
{
    FileSystem* fileSystem = FileSystemManagerFindByPath(path);
    return fileSystem && fileSystem->fileOperations.exists(fileSystem, path) ? 1 : 0;
}

int FileSystemFRelease(FileSystemFile* file)
{
    return file ? file->owner->fileOperations.release(file) : 0;
}

const FileFunctionTable& FileSystemFileFunctionTable()
{
    // Filled by position, so the order must follow the members of FileFunctionTable.
    static constexpr FileFunctionTable kTable{&FileSystemFOpen,  &FileSystemFClose, &FileSystemFRead,
                                              &FileSystemFWrite, &FileSystemFSeek,  &FileSystemFTell,
                                              &FileSystemFEof,   &FileSystemFExists};
    return kTable;
}

}  // namespace ox
