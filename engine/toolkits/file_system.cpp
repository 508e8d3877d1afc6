/*
 * Holds what the file systems have in common, while the work on files goes through each one's
 * operations and fileOperations tables. FileSystemInit prepares a record whose tables and slots
 * already exist; FileSystemOpenFile then claims a slot and lets the file system open the path in
 * it. Claiming a slot, giving it back after a failed open and closing a file happen under the
 * manager's lock, which the other functions here do not take.
 */
#include "engine/toolkits/file_system.h"

#include "engine/toolkits/file_system_manager.h"

#include <cstring>

namespace ox {

namespace {
constexpr int kHookRegister = 1;
constexpr int kHookUnregister = 2;
}  // namespace

int FileSystemInit(FileSystem* fileSystem, std::int32_t slots, const char* name, const char* root)
{
    name = name ? name : "";
    root = root ? root : "";
    const FileSystemManager* manager = FileSystemManagerGet();
    // A maximum of 0 means no limit.
    if (manager->maximum > 0 && manager->count >= manager->maximum) {
        FileSystemManagerNotify(kFileSystemNotifyFull);
        return kFileSystemInitFull;
    }
    if (FileSystemManagerFind(name)) {
        FileSystemManagerNotify(kFileSystemNotifyNameInUse);
        return kFileSystemInitNameInUse;
    }
    std::strncpy(fileSystem->name, name, kFileSystemNameLength);
    // strncpy writes no terminator when the name has 7 or more characters; longer names are cut to
    // 7.
    fileSystem->name[kFileSystemNameLength] = '\0';
    fileSystem->slotCount = slots;
    fileSystem->asyncDefault = false;
    for (std::int32_t index = 0; index < slots; ++index) {
        FileSystemFile* file = fileSystem->operations.getFile(fileSystem, index);
        file->state = FileSystemFileState::Free;
        file->asynchronous = false;
    }
    // A refusal here comes after the name and slots were set, but the status is not made ready and
    // the root stays unset.
    if (FileSystemManagerFindByRoot(root)) {
        return kFileSystemInitRootInUse;
    }
    fileSystem->root = root;
    fileSystem->status = kFileSystemStatusReady;
    // Initialisation clears both hooks, so FileSystemSetHook has to come after it.
    fileSystem->registerHook = nullptr;
    fileSystem->unregisterHook = nullptr;
    return kFileSystemInitDone;
}

FileSystemFile* FileSystemOpenFile(FileSystem* fileSystem, const char* path, std::uint32_t flags,
                                   FileSystemCallback callback, void* userData)
{
    FileSystemManager* manager = FileSystemManagerGet();
    if (!fileSystem) {
        FileSystemManagerNotify(kFileSystemNotifyNoFileSystem);
        return nullptr;
    }
    FileSystemFile* file = nullptr;
    {
        // The lock covers only the search. Marking the slot Opening reserves it, so the open
        // itself can run unlocked without another thread taking the same slot.
        std::lock_guard<std::mutex> guard(manager->lock);
        for (std::int32_t index = 0; index < fileSystem->slotCount && !file; ++index) {
            FileSystemFile* slot = fileSystem->operations.getFile(fileSystem, index);
            if (slot->state == FileSystemFileState::Free) {
                slot->state = FileSystemFileState::Opening;
                file = slot;
            }
        }
    }
    if (!file) {
        manager->lastError = kFileSystemErrorNoFreeSlot;
        FileSystemManagerNotify(kFileSystemNotifyNoFreeSlot);
        return nullptr;
    }
    if (fileSystem->asyncDefault) {
        flags |= kFileSystemAsync;
    }
    // Set before the open call, so that the completion finds which operation it belongs to.
    if ((flags & kFileSystemAsync) || file->asynchronous) {
        file->pending = FileSystemPendingOperation::Open;
    }
    // Set on every open, so that no callback of an earlier user of the slot is left behind.
    file->callback = callback;
    file->userData = userData;
    if (fileSystem->fileOperations.open(fileSystem, file, path, flags) == kFileSystemOpenDone) {
        file->openStatus = kFileSystemFileOpened;
        return file;
    }
    // The slot goes back under the lock, because other threads read its state while they search.
    std::lock_guard<std::mutex> guard(manager->lock);
    file->state = FileSystemFileState::Free;
    return nullptr;
}

int FileSystemSetHook(FileSystem* fileSystem, int kind, FileSystemHook hook)
{
    if (kind == kHookRegister) {
        fileSystem->registerHook = hook;
    } else if (kind == kHookUnregister) {
        fileSystem->unregisterHook = hook;
    } else {
        return 0;
    }
    return 1;
}

FileSystemHook FileSystemGetHook(const FileSystem* fileSystem, int kind)
{
    if (kind == kHookRegister) {
        return fileSystem->registerHook;
    }
    if (kind == kHookUnregister) {
        return fileSystem->unregisterHook;
    }
    return nullptr;
}

// A registered file system that is given the root it already has is refused as well. Unlike in
// FileSystemInit, root must not be null.
int FileSystemSetRoot(FileSystem* fileSystem, const char* root)
{
    if (FileSystemManagerFindByRoot(root)) {
        return kFileSystemInitRootInUse;
    }
    fileSystem->root = root;
    return 1;
}

const char* FileSystemGetRoot(const FileSystem* fileSystem)
{
    // Points into the record's own string, so it lasts only until the root changes or the record
    // is destroyed.
    return fileSystem->root.c_str();
}

std::int32_t FileSystemGetStatus(const FileSystem* fileSystem)
{
    return fileSystem->status;
}

void FileSystemSetAsync(FileSystem* fileSystem, int async)
{
    // Read when a file is opened; files already open are not changed.
    fileSystem->asyncDefault = async != 0;
}

int FileSystemGetAsync(const FileSystem* fileSystem)
{
    return fileSystem->asyncDefault ? 1 : 0;
}

// Takes no lock: a poll may run a completion callback, and one that closes its file takes the
// manager's lock in FileSystemCloseFile.
void FileSystemSyncFiles(FileSystem* fileSystem)
{
    for (std::int32_t index = 0; index < fileSystem->slotCount; ++index) {
        FileSystemFile* file = fileSystem->operations.getFile(fileSystem, index);
        if (file->state != FileSystemFileState::Free) {
            fileSystem->fileOperations.poll(file);
        }
    }
}

// Needs a free slot for the trial open, so it also answers 0 when all slots are in use.
int FileSystemProbeFile(FileSystem* fileSystem, const char* path)
{
    FileSystemFile* file = FileSystemOpenFile(fileSystem, path, kFileSystemRead);
    if (!file) {
        return 0;
    }
    FileSystemCloseFile(file);
    return 1;
}

void FileSystemCloseFile(FileSystemFile* file)
{
    // Held throughout the close operation. The mutex is not recursive, so code that already holds
    // it must not call this; FileSystemFRelease does not take it.
    std::lock_guard<std::mutex> guard(FileSystemManagerGet()->lock);
    file->owner->fileOperations.close(file);
}

void FileSystemDestroy(FileSystem* fileSystem)
{
    if (fileSystem) {
        // The close operation still works on the record and its files, so it must run before the
        // delete. The record must have been made with new.
        fileSystem->operations.close(fileSystem);
        delete fileSystem;
    }
}

}  // namespace ox
