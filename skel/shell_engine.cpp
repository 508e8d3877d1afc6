/*
 * Brings the engine up stage by stage and takes it down again. Each Undo function reverses one
 * stage and then calls the one for the stage before, so a failure in ShellOpenEngine needs just
 * the call for the last stage that succeeded. The engineOpen flag in the shell state is set once
 * every stage stands, and ShellCloseEngine clears it.
 */
#include "skel/shell_engine.h"

#include "skel/shell_dispatch.h"
#include "skel/shell_engine_calls.h"
#include "skel/shell_state.h"

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

constexpr std::size_t kResourceArenaBytes = 0x400000;
constexpr int kOpenFilesPerFileSystem = 20;

// The current directory, however long; empty when it cannot be read.
std::string CurrentDirectory()
{
    // For a null buffer and size 0 the C library allocates the text itself, so it has to be freed
    // after the copy.
    char* directory = getcwd(nullptr, 0);
    if (!directory) {
        return std::string();
    }
    std::string text = directory;
    std::free(directory);
    return text;
}

// This platform has no drive letters: one file system, "unc", on the current directory serves every
// path without a device name.
bool RegisterDriveFileSystems()
{
    const SShellEngineCalls& engine = ShellEngineCalls();
    const std::string directory = CurrentDirectory();
    if (directory.empty()) {
        return false;
    }
    // The root must end in one slash: "/" stays as it is, "/home/game" becomes "/home/game/".
    const std::string root = directory.back() == '/' ? directory : directory + "/";
    const ShellFileSystem unc = engine.fileSystemCreate(kOpenFilesPerFileSystem, root.c_str(), "unc");
    if (!unc || !engine.fileSystemRegister(unc)) {
        return false;
    }
    engine.fileSystemSetDefault(unc);
    return true;
}

void UndoEngineInit()
{
    ShellEngineCalls().engineTerm();
}

void UndoEngineOpen()
{
    ShellEngineCalls().engineClose();
    UndoEngineInit();
}

void UndoEngineStart()
{
    ShellEngineCalls().engineStop();
    UndoEngineOpen();
}

void UndoCharsetBufferOpen()
{
    ShellEngineCalls().charsetBufferClose();
    UndoEngineStart();
}

void* AsArgument(HWND window)
{
    return static_cast<void*>(window);
}

}  // namespace

int ShellOpenEngine(HWND window)
{
    const SShellEngineCalls& engine = ShellEngineCalls();
    // Only an outright failure stops the start; "not handled" goes on with the record as it
    // stands.
    if (ShellDispatchEvent(kEventMemoryFunctions, engine.memoryFunctions) == kShellFailed) {
        return 0;
    }
    if (!engine.engineInit(engine.memoryFunctions, 0, kResourceArenaBytes)) {
        return 0;
    }

    // This result is ignored, while a failure of either plugin event below ends the start. Both
    // plugin events fall between engineInit and engineOpen.
    ShellDispatchEvent(kEventEngineInitialised, nullptr);
    if (ShellDispatchEvent(kEventAttachPlugins, nullptr) == kShellFailed ||
        ShellDispatchEvent(kEventPluginsAttached, nullptr) == kShellFailed) {
        UndoEngineInit();
        return 0;
    }

    if (!engine.engineOpen(window)) {
        UndoEngineInit();
        return 0;
    }

    // The engine is started only if the device event did not fail; either failure leaves the same
    // two stages to undo.
    if (ShellDispatchEvent(kEventSelectDevice, AsArgument(window)) == kShellFailed || !engine.engineStart()) {
        UndoEngineOpen();
        return 0;
    }

    // The result is not tested, so a failure to register the readers does not stop the start.
    ShellDispatchEvent(kEventRegisterImageReaders, nullptr);

    if (!engine.charsetBufferOpen()) {
        UndoEngineStart();
        return 0;
    }

    if (!engine.fileSystemManagerOpen(-1)) {
        UndoCharsetBufferOpen();
        return 0;
    }
    if (!RegisterDriveFileSystems()) {
        // The file-system manager has no Undo function of its own, so it is closed here before the
        // chain runs.
        engine.fileSystemManagerClose();
        UndoCharsetBufferOpen();
        return 0;
    }
    GetShellState().engineOpen = 1;
    return 1;
}

void ShellCloseEngine()
{
    const SShellEngineCalls& engine = ShellEngineCalls();
    // The charset buffers and texture dictionaries go while the engine is still started. The last
    // three calls then reverse engineStart, engineOpen and engineInit in turn.
    engine.charsetBufferClose();
    engine.destroyAllTextureDictionaries();
    engine.fileSystemManagerClose();
    engine.engineStop();
    engine.engineClose();
    engine.engineTerm();
    GetShellState().engineOpen = 0;
}
