/*
 * Holds the plug-in registries of worlds and world sectors and the open counts of two engine
 * modules. The registration functions come in two matching sets that forward to the core registry
 * code, one set for each registry, and they hand back its result unchanged. Code that builds or
 * releases objects takes the registry itself through WorldRegistry or WorldSectorRegistry. The
 * module callbacks touch nothing but their counts.
 */
#include "engine/world/world_registries.h"

#include "engine/world/world.h"

namespace ox {

namespace {

// Starts at the bare size of World. The stream reader takes totalSize from here when it lays out a
// world, so plug-in data must be registered before the first world is allocated, or that world
// would have no room for it.
PluginRegistry worldRegistry = PluginRegistryMake(sizeof(World));
// The same holds for sectors, whose size also sets the distance between neighbors in a world's
// block.
PluginRegistry sectorRegistry = PluginRegistryMake(sizeof(WorldSector));
std::int32_t sectorOpenCount = 0;
std::int32_t binWorldOpenCount = 0;

}  // namespace

std::int32_t WorldRegisterPlugin(std::int32_t size, std::uint32_t pluginId, PluginObjectConstructor constructor,
                                 PluginObjectDestructor destructor, PluginObjectCopy copy)
{
    return PluginRegistryAddPlugin(&worldRegistry, size, pluginId, constructor, destructor, copy);
}

std::int32_t WorldRegisterPluginStream(std::uint32_t pluginId, PluginDataChunkRead read, PluginDataChunkWrite write,
                                       PluginDataChunkGetSize getSize)
{
    return PluginRegistryAddPluginStream(&worldRegistry, pluginId, read, write, getSize);
}

std::int32_t WorldSetStreamAlwaysCallback(std::uint32_t pluginId, PluginDataChunkAlways always)
{
    return PluginRegistryAddPluginStreamAlwaysCallback(&worldRegistry, pluginId, always);
}

std::int32_t WorldSetStreamRightsCallback(std::uint32_t pluginId, PluginDataChunkRights rights)
{
    return PluginRegistryAddPluginRightsCallback(&worldRegistry, pluginId, rights);
}

std::int32_t WorldGetPluginOffset(std::uint32_t pluginId)
{
    return PluginRegistryGetPluginOffset(&worldRegistry, pluginId);
}

// Gives out the live registry, not a copy, so later registrations show through the pointer.
PluginRegistry* WorldRegistry()
{
    return &worldRegistry;
}

std::int32_t WorldSectorRegisterPlugin(std::int32_t size, std::uint32_t pluginId, PluginObjectConstructor constructor,
                                       PluginObjectDestructor destructor, PluginObjectCopy copy)
{
    return PluginRegistryAddPlugin(&sectorRegistry, size, pluginId, constructor, destructor, copy);
}

std::int32_t WorldSectorRegisterPluginStream(std::uint32_t pluginId, PluginDataChunkRead read,
                                             PluginDataChunkWrite write, PluginDataChunkGetSize getSize)
{
    return PluginRegistryAddPluginStream(&sectorRegistry, pluginId, read, write, getSize);
}

std::int32_t WorldSectorSetStreamAlwaysCallback(std::uint32_t pluginId, PluginDataChunkAlways always)
{
    return PluginRegistryAddPluginStreamAlwaysCallback(&sectorRegistry, pluginId, always);
}

std::int32_t WorldSectorSetStreamRightsCallback(std::uint32_t pluginId, PluginDataChunkRights rights)
{
    return PluginRegistryAddPluginRightsCallback(&sectorRegistry, pluginId, rights);
}

std::int32_t WorldSectorGetPluginOffset(std::uint32_t pluginId)
{
    return PluginRegistryGetPluginOffset(&sectorRegistry, pluginId);
}

PluginRegistry* WorldSectorRegistry()
{
    return &sectorRegistry;
}

void* WorldSectorModuleOpen(void* instance, std::int32_t, std::int32_t)
{
    // The offset and size are ignored because the module is registered with size 0. Returning the
    // instance passes on the value the engine gave.
    ++sectorOpenCount;
    return instance;
}

void* WorldSectorModuleClose(void* instance, std::int32_t, std::int32_t)
{
    // The count returns to zero only if each close is paired with an open.
    --sectorOpenCount;
    return instance;
}

// Works like the world-sector module, but with its own count, so the two can be opened and closed
// independently.
void* BinWorldModuleOpen(void* instance, std::int32_t, std::int32_t)
{
    ++binWorldOpenCount;
    return instance;
}

void* BinWorldModuleClose(void* instance, std::int32_t, std::int32_t)
{
    --binWorldOpenCount;
    return instance;
}

std::int32_t WorldSectorModuleOpenCount()
{
    return sectorOpenCount;
}

std::int32_t BinWorldModuleOpenCount()
{
    return binWorldOpenCount;
}

}  // namespace ox
