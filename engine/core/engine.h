#pragma once

#include <cstdint>

#include "engine/core/device.h"
#include "engine/core/memory.h"
#include "engine/core/plugin_registry.h"

namespace ox {

// The version stamped into every chunk header the engine writes.
constexpr std::int32_t kEngineVersion = 0x37002;

// Flags of EngineInit.
constexpr std::uint32_t kEngineInitPlainAllocation = 0x1;

// What EngineOpen hands unchanged to the driver's open request: the window comes first.
struct EngineOpenParams {
    void* windowHandle;
};

// The driver the engine opens on; set before EngineInit (its attach runs there).
void EngineSetDriver(const EngineDriver* driver);
const EngineDriver* EngineGetDriver();

int EngineInit(const MemoryFunctions* memoryFunctions, std::uint32_t flags, std::int32_t resourcesArenaSize);
int EngineOpen(EngineOpenParams* params);
int EngineStart();
int EngineStop();
int EngineClose();
int EngineTerm();

std::int32_t EngineRegisterPlugin(std::int32_t size, std::uint32_t pluginId, PluginObjectConstructor open,
                                  PluginObjectDestructor close);
std::int32_t EngineGetPluginOffset(std::uint32_t pluginId);
std::int32_t EngineGetOpenCount();
std::int32_t EngineGetVersion();

// Shell queries through the driver, valid from a successful EngineOpen on.
std::int32_t EngineGetNumSubSystems();
SubSystemInfo* EngineGetSubSystemInfo(SubSystemInfo* info, std::int32_t index);
std::int32_t EngineGetCurrentSubSystem();
int EngineSetSubSystem(std::int32_t index);
std::int32_t EngineGetNumVideoModes();
VideoMode* EngineGetVideoModeInfo(VideoMode* mode, std::int32_t index);
std::int32_t EngineGetCurrentVideoMode();
int EngineSetVideoMode(std::int32_t index);
std::int32_t EngineGetTextureMemorySize();
std::int32_t EngineGetMaxTextureSize();
int EngineSetFocus(int hasFocus);

}  // namespace ox
