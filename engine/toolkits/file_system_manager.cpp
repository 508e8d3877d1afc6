/*
 * Keeps the registered file systems in one singly linked list inside g_manager and searches it by
 * name, root or path. FileSystemManagerOpen has to come first, as it resets every field;
 * registering then links a file system at the head, and unregistering or closing unlinks and
 * destroys it. The hooks of a file system run around those changes, while failed lookups by name
 * or path are reported through the notification function.
 */
#include "engine/toolkits/file_system_manager.h"

#include "engine/core/file_function_table.h"
#include "engine/toolkits/file_functions.h"

#include "platform/win32/posix_path.h"

#include <cstring>
#include <string_view>

namespace ox {
namespace {

FileSystemManager g_manager;

// Register keeps names unique but not roots, so of two file systems with the same root the later
// registered one, nearer the head, is found.
FileSystem* FindRoot(std::string_view root)
{
    for (FileSystem* fileSystem = g_manager.head; fileSystem; fileSystem = fileSystem->next) {
        if (win32::SameNameIgnoringCase(fileSystem->root, root)) {
            return fileSystem;
        }
    }
    return nullptr;
}

FileSystem* FindName(const char* name)
{
    for (FileSystem* fileSystem = g_manager.head; fileSystem; fileSystem = fileSystem->next) {
        if (std::strcmp(fileSystem->name, name) == 0) {
            return fileSystem;
        }
    }
    return nullptr;
}

void Unlink(FileSystem* fileSystem)
{
    // The link is the address of the pointer leading to the current entry, so removing the head
    // needs no special case.
    for (FileSystem** link = &g_manager.head; *link; link = &(*link)->next) {
        if (*link == fileSystem) {
            *link = fileSystem->next;
            fileSystem->next = nullptr;
            --g_manager.count;
            return;
        }
    }
}

void CallHook(FileSystemHook hook, const FileSystem* fileSystem)
{
    if (hook) {
        hook(fileSystem->name);
    }
}

}  // namespace

int FileSystemManagerOpen(std::int32_t maximum)
{
    g_manager.head = nullptr;
    g_manager.maximum = maximum;
    g_manager.count = 0;
    g_manager.lastError = 0;
    // A notification function set before opening is lost here, so it has to be set afterwards.
    g_manager.notify = nullptr;
    g_manager.defaultFileSystem = nullptr;
    g_manager.open = 1;
    FileFunctionTableInstall(&FileSystemFileFunctionTable());
    return 1;
}

void FileSystemManagerClose()
{
    if (!g_manager.open) {
        return;
    }
    while (FileSystem* fileSystem = g_manager.head) {
        // The head moves on first because the next pointer lies in the object about to be
        // destroyed. The hook thus no longer finds its file system in the list, unlike in
        // Unregister.
        g_manager.head = fileSystem->next;
        CallHook(fileSystem->unregisterHook, fileSystem);
        FileSystemDestroy(fileSystem);
    }
    g_manager.defaultFileSystem = nullptr;
    g_manager.count = 0;
    g_manager.open = 0;
    FileFunctionTableInstall(nullptr);
}

int FileSystemManagerSetCallback(int kind, FileSystemNotifyFunction function)
{
    if (kind != kFileSystemCallbackNotify) {
        return 0;
    }
    g_manager.notify = function;
    return 1;
}

void FileSystemManagerNotify(int code)
{
    if (g_manager.notify) {
        g_manager.notify(code);
    }
}

int FileSystemManagerRegister(FileSystem* fileSystem)
{
    // With a maximum of 2 the third registration is refused and notified; with -1 the count is not
    // checked. A duplicate name, below, is refused without a notification.
    if (g_manager.maximum > 0 && g_manager.count >= g_manager.maximum) {
        FileSystemManagerNotify(kFileSystemNotifyFull);
        return 0;
    }
    if (FindName(fileSystem->name)) {
        return 0;
    }
    // The hook runs before linking, so a lookup by name from inside it does not yet find the new
    // file system.
    CallHook(fileSystem->registerHook, fileSystem);
    fileSystem->next = g_manager.head;
    g_manager.head = fileSystem;
    ++g_manager.count;
    return 1;
}

void FileSystemManagerUnregister(FileSystem* fileSystem)
{
    // Done before the lookup by name, so a default that was never registered is dropped as well.
    if (g_manager.defaultFileSystem == fileSystem) {
        g_manager.defaultFileSystem = nullptr;
    }
    FileSystem* registered = FileSystemManagerFind(fileSystem->name);
    if (!registered) {
        return;
    }
    CallHook(registered->unregisterHook, registered);
    Unlink(registered);
    FileSystemDestroy(registered);
}

FileSystem* FileSystemManagerFind(const char* name)
{
    FileSystem* fileSystem = name ? FindName(name) : nullptr;
    if (!fileSystem) {
        FileSystemManagerNotify(kFileSystemNotifyNotFound);
    }
    return fileSystem;
}

FileSystem* FileSystemManagerFindByPath(const char* path)
{
    if (!g_manager.head || !path) {
        FileSystemManagerNotify(kFileSystemNotifyNotFound);
        return nullptr;
    }
    // Every prefix ending in a colon is compared whole: roots of any length can match, and a long
    // prefix is never cut to fit a buffer.
    std::string_view text(path);
    // For "ab:c:d" the prefix "ab:" is tried first, then "ab:c:"; the colon is part of the
    // compared root.
    for (std::size_t colon = text.find(':'); colon != std::string_view::npos; colon = text.find(':', colon + 1)) {
        if (FileSystem* fileSystem = FindRoot(text.substr(0, colon + 1))) {
            return fileSystem;
        }
    }
    // Falling back to a default counts as success; only its absence is notified.
    if (!g_manager.defaultFileSystem) {
        FileSystemManagerNotify(kFileSystemNotifyNotFound);
    }
    return g_manager.defaultFileSystem;
}

FileSystem* FileSystemManagerFindByRoot(const char* root)
{
    // A miss here is not notified, unlike one by name or path.
    return FindRoot(root ? root : "");
}

void FileSystemManagerSetDefault(FileSystem* fileSystem)
{
    g_manager.defaultFileSystem = fileSystem;
}

FileSystem* FileSystemManagerGetDefault()
{
    return g_manager.defaultFileSystem;
}

void FileSystemManagerSyncAll()
{
    for (FileSystem* fileSystem = g_manager.head; fileSystem; fileSystem = fileSystem->next) {
        FileSystemSyncFiles(fileSystem);
    }
}

FileSystemManager* FileSystemManagerGet()
{
    return &g_manager;
}

}  // namespace ox
