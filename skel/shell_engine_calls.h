#pragma once

#include "platform/win32/win32_types.h"

#include <cstddef>
#include <cstdint>

// Every call the shell makes into the rendering engine and its toolkits goes through this one table,
// so that the engine is wired in one place and tests can put a recording table in its stead.
// Results follow the engine: non-zero (or a non-null handle) is success.

struct SShellVideoMode {
    std::int32_t width, height, depth;
    std::uint32_t flags;  // bit 0: full screen
};

constexpr std::uint32_t kShellVideoModeFullScreen = 0x1;

using ShellFileSystem = void*;  // a file system of the file-system manager

struct SShellEngineCalls {
    // The memory-function record: filled by event 30 (the platform's functions first) and handed to
    // EngineInit.
    void* memoryFunctions;
    void (*fillPlatformMemoryFunctions)(void* memoryFunctions);

    int (*engineInit)(void* memoryFunctions, std::uint32_t flags, std::size_t resourceArenaSize);
    int (*engineOpen)(HWND window);
    int (*engineStart)();
    int (*engineStop)();
    int (*engineClose)();
    int (*engineTerm)();

    int (*getNumSubSystems)();
    int (*getSubSystemInfo)(int index);
    int (*getCurrentSubSystem)();
    int (*setSubSystem)(int index);
    int (*getNumVideoModes)();
    int (*getVideoModeInfo)(int index, SShellVideoMode* mode);
    int (*getCurrentVideoMode)();
    int (*setVideoMode)(int index);

    int (*registerImageReaders)();  // "bmp", then "png" only when "bmp" succeeded
    int (*charsetBufferOpen)();
    void (*charsetBufferClose)();
    void (*destroyAllTextureDictionaries)();

    int (*fileSystemManagerOpen)(int maximumFileSystems);
    void (*fileSystemManagerClose)();
    ShellFileSystem (*fileSystemCreate)(int openFiles, const char* root, const char* name);
    int (*fileSystemRegister)(ShellFileSystem fileSystem);
    ShellFileSystem (*fileSystemFind)(const char* name);
    ShellFileSystem (*fileSystemGetDefault)();
    void (*fileSystemSetDefault)(ShellFileSystem fileSystem);
};

// The table in use.
const SShellEngineCalls& ShellEngineCalls();
// Replaces the table (kept by pointer); null restores the one that calls the engine.
void ShellSetEngineCalls(const SShellEngineCalls* calls);
