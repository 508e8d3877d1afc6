#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/device.h"
#include "engine/core/list_link.h"
#include "engine/core/memory.h"
#include "engine/core/string_functions.h"

namespace ox {

struct Camera;
struct World;
struct FreeList;

enum EngineState : std::int32_t {
    kEngineStateNone = 0,
    kEngineStateInitialised = 1,
    kEngineStateOpened = 2,
    kEngineStateStarted = 3,
};

// The fixed part of the one engine instance; the plug-in areas follow it in the grown instance.
struct EngineInstance {
    Camera* currentCamera;
    World* currentWorld;
    std::uint16_t renderFrame;
    std::uint16_t lightFrame;
    DeviceRecord deviceRecord;
    StandardFunction standardFunctions[kStandardFunctionCount];
    ListLink dirtyFrames;
    StringFunctions stringFunctions;
    MemoryFunctions memoryFunctions;
    void* (*freeListAlloc)(FreeList* freeList, MemoryHint hint);
    FreeList* (*freeListFree)(FreeList* freeList, void* entry);
    EngineState state;
    std::int32_t resourcesArenaSize;
};

// Plug-in data lies behind the fixed part at 8-byte aligned offsets (pointers live in it).
constexpr std::int32_t kPluginDataAlignment = 8;
constexpr std::int32_t kEngineInstanceFixedSize = static_cast<std::int32_t>(
    (sizeof(EngineInstance) + kPluginDataAlignment - 1) / kPluginDataAlignment * kPluginDataAlignment);

// Every engine module, driver function and plug-in reaches the instance through this pointer.
extern EngineInstance* engineInstance;

// The address of a plug-in's area inside the current instance.
inline void* EnginePluginData(std::int32_t offset)
{
    return reinterpret_cast<char*>(engineInstance) + offset;
}

}  // namespace ox
