/*
 * Declares how plug-ins attach data, stream callbacks and rights callbacks to worlds and world
 * sectors, and how other code reaches the two registries. Each kind of object has its own set of
 * functions, and registering with one does not affect the other. The module callbacks at the end
 * only keep open counts.
 */
#pragma once
// The plug-in registries of worlds and world sectors, and their registration functions.

#include <cstdint>

#include "engine/core/plugin_registry.h"

namespace ox {

// Adds plug-in data to worlds; call it before any world is allocated, since a world's size is
// fixed at that point.
std::int32_t WorldRegisterPlugin(std::int32_t size, std::uint32_t pluginId, PluginObjectConstructor constructor,
                                 PluginObjectDestructor destructor, PluginObjectCopy copy);
std::int32_t WorldRegisterPluginStream(std::uint32_t pluginId, PluginDataChunkRead read, PluginDataChunkWrite write,
                                       PluginDataChunkGetSize getSize);
std::int32_t WorldSetStreamAlwaysCallback(std::uint32_t pluginId, PluginDataChunkAlways always);
std::int32_t WorldSetStreamRightsCallback(std::uint32_t pluginId, PluginDataChunkRights rights);
std::int32_t WorldGetPluginOffset(std::uint32_t pluginId);
// Points at the shared registry itself; its totalSize is what the stream reader reserves for a
// world.
PluginRegistry* WorldRegistry();

std::int32_t WorldSectorRegisterPlugin(std::int32_t size, std::uint32_t pluginId, PluginObjectConstructor constructor,
                                       PluginObjectDestructor destructor, PluginObjectCopy copy);
std::int32_t WorldSectorRegisterPluginStream(std::uint32_t pluginId, PluginDataChunkRead read,
                                             PluginDataChunkWrite write, PluginDataChunkGetSize getSize);
std::int32_t WorldSectorSetStreamAlwaysCallback(std::uint32_t pluginId, PluginDataChunkAlways always);
std::int32_t WorldSectorSetStreamRightsCallback(std::uint32_t pluginId, PluginDataChunkRights rights);
std::int32_t WorldSectorGetPluginOffset(std::uint32_t pluginId);
// Its totalSize, rounded up to 8, is the space one sector takes in a read world.
PluginRegistry* WorldSectorRegistry();

// The open counts of the world-sector (0x50a) and bin-world (0x50b) modules, which have no area.
void* WorldSectorModuleOpen(void* instance, std::int32_t offset, std::int32_t size);
// Lowers the count that the matching open raised and returns the instance it was given.
void* WorldSectorModuleClose(void* instance, std::int32_t offset, std::int32_t size);
void* BinWorldModuleOpen(void* instance, std::int32_t offset, std::int32_t size);
void* BinWorldModuleClose(void* instance, std::int32_t offset, std::int32_t size);
std::int32_t WorldSectorModuleOpenCount();
std::int32_t BinWorldModuleOpenCount();

}  // namespace ox
