/*
 * Connects the shell's call table to the real engine and hands out the table in use. Small
 * adapters turn the engine's own types and results into the plain integers and untyped handles of
 * the table, so that users of the table need no engine headers. ShellEngineCalls returns whatever
 * g_calls points to, which is kDefaultCalls until ShellSetEngineCalls puts another table there.
 */
#include "skel/shell_engine_calls.h"

#include "engine/core/device.h"
#include "engine/core/engine.h"
#include "engine/core/memory.h"
#include "engine/core/texture.h"
#include "engine/d3d9/d3d9_device.h"
#include "engine/toolkits/charset.h"
#include "engine/toolkits/file_system_manager.h"
#include "engine/toolkits/image_file_readers.h"
#include "engine/toolkits/posix_file_system.h"

#include <cstdlib>

namespace {

// The default table's memoryFunctions points at this record. It holds null pointers until
// fillPlatformMemoryFunctions has run on it.
ox::MemoryFunctions g_memoryFunctions{};

// The platform's memory functions: the C library behind the engine's hint-taking signatures.
void FillPlatformMemoryFunctions(void* record)
{
    auto* functions = static_cast<ox::MemoryFunctions*>(record);
    functions->alloc = &ox::MemoryAllocDefault;
    functions->free = &std::free;
    functions->realloc = &ox::MemoryReallocDefault;
    functions->calloc = &ox::MemoryCallocDefault;
}

// EngineInit takes no driver argument, so the Direct3D 9 driver is set just before it. The arena
// size must fit a signed 32-bit integer, as the shell's 0x400000 does.
int EngineInitOnDriver(void* memoryFunctions, std::uint32_t flags, std::size_t resourceArenaSize)
{
    ox::EngineSetDriver(ox::D3D9GetEngineDriver());
    return ox::EngineInit(static_cast<const ox::MemoryFunctions*>(memoryFunctions), flags,
                          static_cast<std::int32_t>(resourceArenaSize));
}

int EngineOpenOnWindow(HWND window)
{
    ox::EngineOpenParams params{static_cast<void*>(window)};
    return ox::EngineOpen(&params);
}

int SubSystemInfo(int index)
{
    // The record is dropped; the caller learns only whether the index has an entry.
    ox::SubSystemInfo info{};
    return ox::EngineGetSubSystemInfo(&info, index) != nullptr;
}

int VideoModeInfo(int index, SShellVideoMode* mode)
{
    // Filled locally first, so the caller's record stays untouched when the engine has no such
    // mode.
    ox::VideoMode info{};
    if (!ox::EngineGetVideoModeInfo(&info, index)) {
        return 0;
    }
    *mode = SShellVideoMode{info.width, info.height, info.depth, static_cast<std::uint32_t>(info.flags)};
    return 1;
}

// The pointer returned belongs to a dictionary already destroyed, so it may be used as a value
// only, not followed.
ox::TextureDictionary* DestroyDictionary(ox::TextureDictionary* dictionary, void*)
{
    ox::TextureDictionaryDestroy(dictionary);
    // The walk has already stepped past it, so it goes on to the next.
    return dictionary;
}

void DestroyAllTextureDictionaries()
{
    ox::TextureDictionaryForAll(&DestroyDictionary, nullptr);
}

// The entries are matched to the struct's members by position. Neighbours of the same signature,
// such as engineStop and engineClose, could be swapped without a compile error, so a new member
// needs its entry at the same place.
const SShellEngineCalls kDefaultCalls{
    &g_memoryFunctions,
    &FillPlatformMemoryFunctions,
    &EngineInitOnDriver,
    &EngineOpenOnWindow,
    [] { return ox::EngineStart(); },
    [] { return ox::EngineStop(); },
    [] { return ox::EngineClose(); },
    [] { return ox::EngineTerm(); },
    [] { return static_cast<int>(ox::EngineGetNumSubSystems()); },
    &SubSystemInfo,
    [] { return static_cast<int>(ox::EngineGetCurrentSubSystem()); },
    [](int index) { return ox::EngineSetSubSystem(index); },
    [] { return static_cast<int>(ox::EngineGetNumVideoModes()); },
    &VideoModeInfo,
    [] { return static_cast<int>(ox::EngineGetCurrentVideoMode()); },
    [](int index) { return ox::EngineSetVideoMode(index); },
    [] { return ox::ImageRegisterFileReaders() ? 1 : 0; },
    [] { return ox::CharsetBufferOpen(); },
    [] { ox::CharsetBufferClose(); },
    &DestroyAllTextureDictionaries,
    [](int maximum) { return ox::FileSystemManagerOpen(maximum); },
    [] { ox::FileSystemManagerClose(); },
    [](int openFiles, const char* root, const char* name) -> ShellFileSystem {
        // File systems travel as void pointers. The register and set-default entries cast them
        // back to ox::FileSystem, so no other kind of pointer may be passed to them.
        return ox::PosixFileSystemCreate(openFiles, root, name);
    },
    [](ShellFileSystem fileSystem) { return ox::FileSystemManagerRegister(static_cast<ox::FileSystem*>(fileSystem)); },
    [](const char* name) -> ShellFileSystem { return ox::FileSystemManagerFind(name); },
    []() -> ShellFileSystem { return ox::FileSystemManagerGetDefault(); },
    [](ShellFileSystem fileSystem) { ox::FileSystemManagerSetDefault(static_cast<ox::FileSystem*>(fileSystem)); },
};

const SShellEngineCalls* g_calls = &kDefaultCalls;

}  // namespace

// A reference obtained before ShellSetEngineCalls still names the earlier table; only later calls
// see the new one.
const SShellEngineCalls& ShellEngineCalls()
{
    return *g_calls;
}

void ShellSetEngineCalls(const SShellEngineCalls* calls)
{
    // The table is not copied, so it must outlive its use here.
    g_calls = calls ? calls : &kDefaultCalls;
}
