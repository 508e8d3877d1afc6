#include "engine/toolkits/posix_file_system.h"

#include "engine/toolkits/file_system_manager.h"
#include "platform/win32/posix_path.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>

namespace ox {
namespace {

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

void CloseHandle(FileSystemFile* file)
{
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
    file->state = FileSystemFileState::Idle;
    file->handle = handle;
    file->handleOpen = true;
    file->size = info.st_size;
    file->position = (flags & kFileSystemAppend) ? ::lseek(handle, 0, SEEK_END) : 0;
    RecordError(0);
    return kFileSystemOpenDone;
}

// Moves bytes until all are done, the file ends or the system fails; the count done.
template <typename Transfer, typename Buffer>
std::size_t TransferAll(FileSystemFile* file, Buffer* buffer, std::size_t bytes, Transfer transfer)
{
    if (file->state != FileSystemFileState::Idle) {
        return 0;
    }
    file->state = FileSystemFileState::Busy;
    std::size_t done = 0;
    while (done < bytes) {
        ssize_t moved = transfer(file->handle, buffer + done, bytes - done);
        if (moved < 0 && errno == EINTR) {
            continue;
        }
        if (moved < 0) {
            file->state = FileSystemFileState::Failed;
            RecordError(errno);
            break;
        }
        if (moved == 0) {
            break;
        }
        done += static_cast<std::size_t>(moved);
    }
    file->position += static_cast<std::int64_t>(done);
    if (file->state == FileSystemFileState::Busy) {
        file->state = FileSystemFileState::Idle;
    }
    return done;
}

std::size_t Read(FileSystemFile* file, void* buffer, std::size_t bytes)
{
    std::size_t done = TransferAll(file, static_cast<char*>(buffer), bytes, ::read);
    if (file->state == FileSystemFileState::Idle) {
        RecordError(0);
    }
    return done;
}

std::size_t Write(FileSystemFile* file, const void* buffer, std::size_t bytes)
{
    std::size_t done = TransferAll(file, static_cast<const char*>(buffer), bytes, ::write);
    // Keeps the end-of-file test right for files that are read back after writing.
    if (file->position > file->size) {
        file->size = file->position;
    }
    return done;
}

std::int64_t Seek(FileSystemFile* file, std::int64_t offset, FileSystemSeekOrigin origin)
{
    int whence = origin == FileSystemSeekOrigin::Start     ? SEEK_SET
                 : origin == FileSystemSeekOrigin::Current ? SEEK_CUR
                                                           : SEEK_END;
    off_t position = ::lseek(file->handle, static_cast<off_t>(offset), whence);
    if (position < 0) {
        return -1;
    }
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
    fileSystem->fileOperations = {&Open, &CloseFile, &Read, &Write, &Seek, &Release, &AtEnd, &Exists};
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
