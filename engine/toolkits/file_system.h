#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A file system: a table of operations over a fixed pool of file slots, registered by name with the
// file-system manager. Paths choose their file system by a device prefix matched against the roots.
namespace ox {

struct FileSystem;
struct FileSystemFile;

// Open flags.
constexpr std::uint32_t kFileSystemRead = 0x1;
constexpr std::uint32_t kFileSystemWrite = 0x2;
constexpr std::uint32_t kFileSystemCreate = 0x4;
constexpr std::uint32_t kFileSystemAppend = 0x8;  // keep the contents and start at the end
// Reads, writes and seeks return at once; each completes at the next poll of the file, which calls
// the file's completion callback.
constexpr std::uint32_t kFileSystemAsync = 0x10;

// Results of a file system's open.
constexpr int kFileSystemOpenDone = 1;
constexpr int kFileSystemOpenRefused = 3;
constexpr int kFileSystemOpenNameTooLong = 5;

// Results of FileSystemInit.
constexpr int kFileSystemInitDone = 1;
constexpr int kFileSystemInitFull = 2;
constexpr int kFileSystemInitNameInUse = 6;
constexpr int kFileSystemInitRootInUse = 7;

constexpr std::int32_t kFileSystemStatusReady = 2;
constexpr std::int32_t kFileSystemFileOpened = 2;  // open status after a successful open
constexpr int kFileSystemNameLength = 7;

enum class FileSystemFileState : std::int32_t {
    Free = 1,
    Idle = 2,
    Busy = 3,
    Failed = 4,
    Opening = 5
};

// The operation an asynchronous file waits to complete.
enum class FileSystemPendingOperation : std::int32_t {
    None = 1,
    Open = 2,
    Write = 3,
    Seek = 4,
    Read = 5
};

// Called when an asynchronous operation completes: the value is the file size's low word after an
// open, the position's low word after a seek and the bytes moved after a read or write.
using FileSystemCallback = void (*)(FileSystemFile* file, std::uint32_t value, FileSystemFileState state,
                                    FileSystemPendingOperation operation, void* userData);

// Seek origins as the file systems take them.
enum class FileSystemSeekOrigin : std::int32_t {
    Start = 1,
    Current = 2,
    End = 3
};

using FileSystemHook = void (*)(const char* name);

struct FileSystemOperations {
    FileSystemFile* (*getFile)(FileSystem* fileSystem, std::int32_t index);
    void (*close)(FileSystem* fileSystem);  // releases the file system's own storage
};

struct FileSystemFileOperations {
    int (*open)(FileSystem* fileSystem, FileSystemFile* file, const char* path, std::uint32_t flags);
    void (*close)(FileSystemFile* file);
    std::size_t (*read)(FileSystemFile* file, void* buffer, std::size_t bytes);
    std::size_t (*write)(FileSystemFile* file, const void* buffer, std::size_t bytes);
    // The new position, or -1 when the system refused the seek.
    std::int64_t (*seek)(FileSystemFile* file, std::int64_t offset, FileSystemSeekOrigin origin);
    // Completes the asynchronous operation under way, waiting for it when asked; the file's state.
    FileSystemFileState (*sync)(FileSystemFile* file, bool wait);
    int (*release)(FileSystemFile* file);
    bool (*atEnd)(const FileSystemFile* file);
    // Syncs a file that is not free without waiting; the file's state.
    FileSystemFileState (*poll)(FileSystemFile* file);
    bool (*exists)(FileSystem* fileSystem, const char* path);
};

// Bytes a file system read from the system beyond what the caller asked for, given to the reads that
// follow so that small reads cost no system call each. The storage stays with the slot once made.
struct FileSystemReadAhead {
    std::unique_ptr<char[]> bytes;
    std::size_t filled = 0;  // bytes held
    std::size_t cursor = 0;  // the next byte to give, the one at the file's position
};

struct FileSystemFile {
    std::int64_t size = 0;
    std::int64_t position = 0;
    std::int32_t openStatus = 0;
    FileSystemFileState state = FileSystemFileState::Free;
    bool asynchronous = false;
    FileSystemPendingOperation pending = FileSystemPendingOperation::None;
    std::uint32_t resultValue = 0;  // what the completion passes on, but for a seek
    FileSystemCallback callback = nullptr;
    void* userData = nullptr;
    std::size_t transferred = 0;  // bytes the asynchronous transfer under way moved
    bool handleOpen = false;
    FileSystem* owner = nullptr;
    int handle = -1;
    FileSystemReadAhead readAhead;
};

struct FileSystem {
    FileSystem* next = nullptr;
    std::int32_t slotCount = 0;
    std::int32_t status = 0;
    std::string root;
    bool asyncDefault = false;  // every file opens asynchronously
    FileSystemOperations operations{};
    FileSystemFileOperations fileOperations{};
    FileSystemHook registerHook = nullptr;
    FileSystemHook unregisterHook = nullptr;
    char name[kFileSystemNameLength + 1] = {};
    std::uint32_t bytesPerSector = 0;  // of the root's drive, recorded at creation
    std::vector<FileSystemFile> files;
};

// Common initialisation of a new file system (its operations already installed and its slot array
// made): checks the manager's maximum, the name and the root, then frees every slot. A result code.
int FileSystemInit(FileSystem* fileSystem, std::int32_t slots, const char* name, const char* root);

// Takes the first free slot and opens the path in it; null when no slot is free (the manager's last
// error word becomes 8) or the open fails. An asynchronous file (asked for, or the file system's
// default) keeps the callback and completes its open at its first poll.
FileSystemFile* FileSystemOpenFile(FileSystem* fileSystem, const char* path, std::uint32_t flags,
                                   FileSystemCallback callback = nullptr, void* userData = nullptr);

// Frees the file's slot and closes the file, under the manager's lock.
void FileSystemCloseFile(FileSystemFile* file);

// Hook kind 1 is called at registration, kind 2 at unregistration; other kinds are refused (0).
int FileSystemSetHook(FileSystem* fileSystem, int kind, FileSystemHook hook);
FileSystemHook FileSystemGetHook(const FileSystem* fileSystem, int kind);

// 7 when a registered file system has this root already, else the root is replaced and 1 returned.
int FileSystemSetRoot(FileSystem* fileSystem, const char* root);
const char* FileSystemGetRoot(const FileSystem* fileSystem);
std::int32_t FileSystemGetStatus(const FileSystem* fileSystem);

// While set, every file the file system opens is asynchronous.
void FileSystemSetAsync(FileSystem* fileSystem, int async);
int FileSystemGetAsync(const FileSystem* fileSystem);

// Polls every file of the file system that is not free, without waiting.
void FileSystemSyncFiles(FileSystem* fileSystem);

// 1 when the path opens for reading on this file system (the file is closed again), else 0.
int FileSystemProbeFile(FileSystem* fileSystem, const char* path);

// Closes the file system (with any files still open on it) and frees the record. For a file system
// that is not registered, such as one whose registration was refused; the manager destroys the
// registered ones.
void FileSystemDestroy(FileSystem* fileSystem);

}  // namespace ox
