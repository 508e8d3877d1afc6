/*
 * Turns a file drop on the window into file-to-load events. ShellHandleDroppedFiles walks the
 * dropped names, lets ShellIsFullPath filter them, and makes the "uncd" file system the default
 * before it raises the event for a name that passes. The default found on entry is put back once
 * all the events are done.
 */
#include "skel/shell_dropped_files.h"

#include "platform/win32/dropped_files.h"
#include "skel/shell_dispatch.h"
#include "skel/shell_engine_calls.h"

#include <string>

namespace {

constexpr int kOpenFilesPerFileSystem = 20;

// When creation gives null, the file system found under the same name is used instead.
ShellFileSystem DroppedFileSystem()
{
    const SShellEngineCalls& engine = ShellEngineCalls();
    const ShellFileSystem created = engine.fileSystemCreate(kOpenFilesPerFileSystem, "", "uncd");
    if (!created) {
        return engine.fileSystemFind("uncd");
    }
    engine.fileSystemRegister(created);
    return created;
}

std::string DroppedName(HDROP drop, UINT index)
{
    // Without a buffer the call returns the length without the terminator, hence the extra byte
    // below.
    const UINT length = DragQueryFileA(drop, index, nullptr, 0);
    std::string name(length + 1, '\0');
    name.resize(DragQueryFileA(drop, index, name.data(), length + 1));
    return name;
}

}  // namespace

bool ShellIsFullPath(const char* name)
{
    if (!name || !*name) {
        return false;
    }
    if (name[0] == '/') {
        return true;
    }
    // "\\server\share" has three backslashes and passes; "\dir\a.txt" has two and does not.
    int backslashes = 0;
    for (const char* p = name; *p; ++p) {
        if (*p == ':') {
            return true;
        }
        if (*p == '\\') {
            ++backslashes;
        }
    }
    return backslashes >= 3;
}

void ShellHandleDroppedFiles(HDROP drop)
{
    const SShellEngineCalls& engine = ShellEngineCalls();
    const ShellFileSystem remembered = engine.fileSystemGetDefault();
    // Index 0xFFFFFFFF asks for the number of files. The test comes before the decrement, so three
    // files give 2, 1, 0 and an empty drop gives no pass.
    for (UINT index = DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0); index-- > 0;) {
        std::string name = DroppedName(drop, index);
        if (!ShellIsFullPath(name.c_str())) {
            continue;
        }
        // Set anew for each file, so a handler that changes the default does not affect the next
        // one.
        engine.fileSystemSetDefault(DroppedFileSystem());
        ShellDispatchEvent(kEventFileToLoad, name.data());
    }
    engine.fileSystemSetDefault(remembered);
    DragFinish(drop);
}
