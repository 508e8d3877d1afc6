#pragma once

#include "engine/toolkits/file_system.h"

#include <cstdint>
#include <mutex>

// The process's one list of file systems, the default among them, and the resolution of a path to
// the file system that serves it.
namespace ox {

// Codes passed to the notification function.
constexpr int kFileSystemNotifyNoFileSystem = 4;  // an open was asked of no file system
constexpr int kFileSystemNotifyFull = 5;          // the maximum number of file systems is reached
constexpr int kFileSystemNotifyNotFound = 6;      // no file system has that name or serves that path
constexpr int kFileSystemNotifyNameInUse = 7;
constexpr int kFileSystemNotifyNoFreeSlot = 8;

// The manager's last error word after an open found no free file slot.
constexpr std::uint32_t kFileSystemErrorNoFreeSlot = 8;

constexpr int kFileSystemCallbackNotify = 1;

using FileSystemNotifyFunction = void (*)(int code);

struct FileSystemManager {
    FileSystem* head = nullptr;  // the most recently registered first
    std::int32_t maximum = 0;    // 0 or less: no limit
    std::int32_t count = 0;
    std::int32_t open = 0;
    std::uint32_t lastError = 0;  // the system's error code of the last open, read or failed write
    FileSystemNotifyFunction notify = nullptr;
    FileSystem* defaultFileSystem = nullptr;
    std::mutex lock;  // guards taking and freeing file slots, so files may be opened from any thread
};

// Starts the manager with the given maximum number of file systems (the game passes -1) and installs
// the file functions as the engine core's file-function table; returns 1.
int FileSystemManagerOpen(std::int32_t maximum);

// Closes every registered file system, with the files still open on them, and frees them; the
// default becomes none and the core's file-function table is removed.
void FileSystemManagerClose();

// Kind 1 installs the notification function and returns 1; other kinds return 0.
int FileSystemManagerSetCallback(int kind, FileSystemNotifyFunction function);

// Passes the code to the notification function when one is installed.
void FileSystemManagerNotify(int code);

// 1 when added; 0 when the maximum is reached or a file system of that name is registered. A refused
// file system stays the caller's (FileSystemDestroy).
int FileSystemManagerRegister(FileSystem* fileSystem);

// Removes and destroys the registered file system of that file system's name.
void FileSystemManagerUnregister(FileSystem* fileSystem);

// The file system of exactly that name, or null.
FileSystem* FileSystemManagerFind(const char* name);

// The file system whose root equals (ignoring the case of A to Z) the path's text up to one of its
// colons, the first colon that matches; else the default. Null when none.
FileSystem* FileSystemManagerFindByPath(const char* path);

// The registered file system whose root equals this one ignoring case, or null.
FileSystem* FileSystemManagerFindByRoot(const char* root);

void FileSystemManagerSetDefault(FileSystem* fileSystem);
FileSystem* FileSystemManagerGetDefault();

// Polls every file that is not free, of every file system, without waiting.
void FileSystemManagerSyncAll();

FileSystemManager* FileSystemManagerGet();

}  // namespace ox
