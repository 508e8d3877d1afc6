#include "engine/toolkits/posix_file_system.h"

#include "engine/toolkits/file_system_manager.h"
#include "engine/toolkits/posix_async_transfer.h"
#include "engine/toolkits/posix_move_all.h"
#include "platform/win32/posix_path.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <new>
#include <string>

namespace ox {
namespace {

// Reads smaller than this are served from a read-ahead of this size.
constexpr std::size_t kReadAheadBytes = 32 * 1024;

void RecordError(int error)
{
    FileSystemManagerGet()->lastError = static_cast<std::uint32_t>(error);
}

// The POSIX path of a path on this file system, or false when root and path together are too long
// for the system.
bool NativeName(const FileSystem* fileSystem, const char* path, std::string& native)
{
    const char* colon = path ? std::strchr(path, ':') : nullptr;
    const char* rest = colon ? colon + 1 : path ? path : "";
    if (fileSystem->root.size() + std::strlen(rest) >= PATH_MAX) {
        return false;
    }
    native = fileSystem->root.empty() ? win32::ToPosixPath(rest) : win32::ToPosixPath(fileSystem->root, rest);
    return true;
}

FileSystemFile* GetFile(FileSystem* fileSystem, std::int32_t index)
{
    if (index < 0 || index >= static_cast<std::int32_t>(fileSystem->files.size())) {
        return nullptr;
    }
    return &fileSystem->files[static_cast<std::size_t>(index)];
}

void ForgetReadAhead(FileSystemFile* file)
{
    file->readAhead.filled = 0;
    file->readAhead.cursor = 0;
}

void CloseHandle(FileSystemFile* file)
{
    ForgetReadAhead(file);
    if (file->handleOpen) {
        ::close(file->handle);
        file->handle = -1;
        file->handleOpen = false;
    }
}

void CloseFile(FileSystemFile* file)
{
    file->state = FileSystemFileState::Free;
    CloseHandle(file);
}

// Closes the handles of files still open, then frees the slots.
void Close(FileSystem* fileSystem)
{
    for (FileSystemFile& file : fileSystem->files) {
        CloseHandle(&file);
    }
    fileSystem->files.clear();
    fileSystem->files.shrink_to_fit();
}

int AccessFlags(std::uint32_t flags)
{
    bool read = (flags & kFileSystemRead) != 0;
    if (!(flags & kFileSystemWrite)) {
        return O_RDONLY;
    }
    int access = (read ? O_RDWR : O_WRONLY) | O_CREAT;
    return (flags & kFileSystemAppend) ? access : access | O_TRUNC;
}

int Open(FileSystem* fileSystem, FileSystemFile* file, const char* path, std::uint32_t flags)
{
    std::string native;
    if (!NativeName(fileSystem, path, native)) {
        return kFileSystemOpenNameTooLong;
    }
    int handle = ::open(native.c_str(), AccessFlags(flags) | O_CLOEXEC, 0666);
    struct stat info;
    if (handle >= 0 && (::fstat(handle, &info) != 0 || S_ISDIR(info.st_mode))) {
        // A folder is not a file the game can read or write.
        ::close(handle);
        handle = -1;
        errno = EISDIR;
    }
    if (handle < 0) {
        RecordError(errno);
        return kFileSystemOpenRefused;
    }
    // An asynchronous file waits for its first poll to complete the open.
    file->asynchronous = (flags & kFileSystemAsync) != 0;
    file->state = file->asynchronous ? FileSystemFileState::Busy : FileSystemFileState::Idle;
    file->handle = handle;
    file->handleOpen = true;
    file->size = info.st_size;
    file->position = (flags & kFileSystemAppend) ? ::lseek(handle, 0, SEEK_END) : 0;
    RecordError(0);
    return kFileSystemOpenDone;
}

// Reads into the caller's buffer through the read-ahead: what it holds first, then one system read
// of a whole read-ahead at a time. A request as large as the read-ahead (or a slot that cannot have
// one) goes straight to the caller's buffer instead.
std::size_t ReadThroughReadAhead(FileSystemFile* file, char* out, std::size_t bytes, int& error)
{
    FileSystemReadAhead& ahead = file->readAhead;
    std::size_t done = 0;
    while (done < bytes) {
        const std::size_t held = ahead.filled - ahead.cursor;
        if (held > 0) {
            const std::size_t taken = std::min(held, bytes - done);
            std::memcpy(out + done, ahead.bytes.get() + ahead.cursor, taken);
            ahead.cursor += taken;
            done += taken;
            continue;
        }
        // The bytes a failing system read still gave are passed on before the failure ends the read.
        if (error != 0) {
            break;
        }
        if (!ahead.bytes && bytes - done < kReadAheadBytes) {
            ahead.bytes.reset(new (std::nothrow) char[kReadAheadBytes]);
        }
        if (!ahead.bytes || bytes - done >= kReadAheadBytes) {
            return done + MoveAll(file->handle, out + done, bytes - done, ::read, error);
        }
        ahead.cursor = 0;
        ahead.filled = MoveAll(file->handle, ahead.bytes.get(), kReadAheadBytes, ::read, error);
        if (ahead.filled == 0) {
            break;
        }
    }
    return done;
}

// The system's file offset runs ahead of the position by what the read-ahead still holds; a write
// goes at the position, so the offset is brought back first.
bool ReturnToPosition(FileSystemFile* file)
{
    const FileSystemReadAhead& ahead = file->readAhead;
    if (ahead.filled > ahead.cursor && ::lseek(file->handle, static_cast<off_t>(file->position), SEEK_SET) < 0) {
        return false;
    }
    ForgetReadAhead(file);
    return true;
}

std::size_t Read(FileSystemFile* file, void* buffer, std::size_t bytes)
{
    if (file->asynchronous) {
        return PosixAsyncRead(file, buffer, bytes);
    }
    if (file->state != FileSystemFileState::Idle) {
        return 0;
    }
    file->state = FileSystemFileState::Busy;
    int error = 0;
    std::size_t done = ReadThroughReadAhead(file, static_cast<char*>(buffer), bytes, error);
    file->position += static_cast<std::int64_t>(done);
    file->state = error != 0 ? FileSystemFileState::Failed : FileSystemFileState::Idle;
    RecordError(error);
    return done;
}

std::size_t Write(FileSystemFile* file, const void* buffer, std::size_t bytes)
{
    if (file->asynchronous) {
        return PosixAsyncWrite(file, buffer, bytes);
    }
    if (file->state != FileSystemFileState::Idle) {
        return 0;
    }
    file->state = FileSystemFileState::Busy;
    int error = 0;
    std::size_t done = 0;
    if (ReturnToPosition(file)) {
        done = MoveAll(file->handle, static_cast<const char*>(buffer), bytes, ::write, error);
    } else {
        error = errno;
    }
    file->position += static_cast<std::int64_t>(done);
    file->state = error != 0 ? FileSystemFileState::Failed : FileSystemFileState::Idle;
    if (error != 0) {
        RecordError(error);
    }
    // Keeps the end-of-file test right for files that are read back after writing.
    if (file->position > file->size) {
        file->size = file->position;
    }
    return done;
}

// A seek to a byte the read-ahead holds only moves its cursor. Any other goes to the system, from the
// start for the two origins the position answers (the system's offset is not the position while the
// read-ahead holds bytes), and a refused seek leaves everything as it was.
std::int64_t Seek(FileSystemFile* file, std::int64_t offset, FileSystemSeekOrigin origin)
{
    FileSystemReadAhead& ahead = file->readAhead;
    std::int64_t target = offset;
    if (origin == FileSystemSeekOrigin::Current && __builtin_add_overflow(file->position, offset, &target)) {
        return -1;
    }
    if (origin != FileSystemSeekOrigin::End) {
        const std::int64_t heldFrom = file->position - static_cast<std::int64_t>(ahead.cursor);
        if (target >= heldFrom && target - heldFrom <= static_cast<std::int64_t>(ahead.filled)) {
            ahead.cursor = static_cast<std::size_t>(target - heldFrom);
            file->position = target;
            return target;
        }
    }
    off_t position = origin == FileSystemSeekOrigin::End ? ::lseek(file->handle, static_cast<off_t>(offset), SEEK_END)
                                                         : ::lseek(file->handle, static_cast<off_t>(target), SEEK_SET);
    if (position < 0) {
        return -1;
    }
    ForgetReadAhead(file);
    file->position = position;
    return position;
}

// Frees the slot without the manager's lock. The handle is closed too, so that it does not stay open
// until the process ends.
int Release(FileSystemFile* file)
{
    CloseFile(file);
    return 1;
}

FileSystemFileState Poll(FileSystemFile* file)
{
    return file->state == FileSystemFileState::Free ? file->state : PosixAsyncSync(file, false);
}

bool AtEnd(const FileSystemFile* file)
{
    return file->position >= file->size;
}

bool Exists(FileSystem* fileSystem, const char* path)
{
    std::string native;
    struct stat info;
    return NativeName(fileSystem, path, native) && ::stat(native.c_str(), &info) == 0;
}

}  // namespace

FileSystem* PosixFileSystemCreate(std::int32_t slots, const char* root, const char* name)
{
    if (slots < 0 || !name || FileSystemManagerFind(name)) {
        return nullptr;
    }
    // Plain allocation until the engine's memory functions exist: they take the hint 0x401be.
    FileSystem* fileSystem = new FileSystem;
    fileSystem->operations = {&GetFile, &Close};
    fileSystem->fileOperations = {&Open,           &CloseFile, &Read,  &Write, &Seek,
                                  &PosixAsyncSync, &Release,   &AtEnd, &Poll,  &Exists};
    fileSystem->files.resize(static_cast<std::size_t>(slots));
    for (FileSystemFile& file : fileSystem->files) {
        file.owner = fileSystem;
    }
    if (FileSystemInit(fileSystem, slots, name, root) != kFileSystemInitDone) {
        FileSystemDestroy(fileSystem);
        return nullptr;
    }
    fileSystem->bytesPerSector = PosixFileSystemGetSectorSize(root);
    return fileSystem;
}

std::uint32_t PosixFileSystemGetSectorSize(const char* root)
{
    struct statvfs info;
    std::string folder = win32::ToPosixPath(root ? root : "", "");
    if (::statvfs(folder.empty() ? "." : folder.c_str(), &info) != 0) {
        return 0;
    }
    return static_cast<std::uint32_t>(info.f_bsize);
}

}  // namespace ox
