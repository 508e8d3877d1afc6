/*
 * Describes how plug-ins extend the engine's objects with data of their own. A registry keeps the
 * size of an object kind and a doubly linked list of entries, and each entry holds a byte range
 * inside the object together with the callbacks that work on it. Callbacks receive the object with
 * that offset and size, so one function can serve wherever its area lies. The raster module shows
 * the usual course: plug-ins are added to its registry, the total size sets how much is allocated
 * per object, and the init and de-init calls bracket the object's life.
 */
#pragma once

#include <cstdint>

namespace ox {

struct Stream;
struct PluginRegistry;

using PluginObjectConstructor = void* (*)(void* object, std::int32_t offset, std::int32_t size);
using PluginObjectDestructor = void* (*)(void* object, std::int32_t offset, std::int32_t size);
using PluginObjectCopy = void* (*)(void* destination, const void* source, std::int32_t offset, std::int32_t size);
using PluginDataChunkRead = Stream* (*)(Stream* stream, std::int32_t length, void* object, std::int32_t offset,
                                        std::int32_t size);
using PluginDataChunkWrite = Stream* (*)(Stream* stream, std::int32_t length, const void* object, std::int32_t offset,
                                         std::int32_t size);
using PluginDataChunkGetSize = std::int32_t (*)(const void* object, std::int32_t offset, std::int32_t size);
using PluginDataChunkAlways = int (*)(void* object, std::int32_t offset, std::int32_t size);
using PluginDataChunkRights = int (*)(void* object, std::int32_t offset, std::int32_t size, std::uint32_t value);

// One registration: a plug-in's area inside every object of a kind, and its callbacks.
struct PluginEntry {
    // Counted in bytes from the start of the object, and handed unchanged to the callbacks along
    // with the size.
    std::int32_t offset;
    std::int32_t size;
    std::uint32_t pluginId;
    // May be null; a sub-chunk with this plug-in's id is then skipped like one with an unknown id.
    PluginDataChunkRead read;
    PluginDataChunkWrite write;
    // Writing needs both this and the write callback. A result of zero or less means that no
    // sub-chunk is written.
    PluginDataChunkGetSize getSize;
    // Runs after all sub-chunks have been read, even when the stream held none for this plug-in; a
    // zero result makes the whole read fail.
    PluginDataChunkAlways always;
    PluginDataChunkRights rights;
    PluginObjectConstructor constructor;
    PluginObjectDestructor destructor;
    PluginObjectCopy copy;
    PluginEntry* next;
    PluginEntry* previous;
    PluginRegistry* registry;
};

// The plug-ins of one kind of object, in registration order.
struct PluginRegistry {
    // The raster module takes its free list's entry size from this when it opens, so those entries
    // have room only for the plug-ins counted by then.
    std::int32_t totalSize;
    std::int32_t baseSize;
    std::int32_t sizeLimit;  // 0: none
    std::int32_t fixed;
    PluginEntry* first;
    PluginEntry* last;
};

// A registry for objects whose own record has the given size.
constexpr PluginRegistry PluginRegistryMake(std::int32_t baseSize)
{
    // Both sizes start equal because no plug-in has added bytes yet. Being constexpr, it lets a
    // registry at namespace scope be ready before any dynamic initialisation runs.
    return PluginRegistry{baseSize, baseSize, 0, 0, nullptr, nullptr};
}

int PluginRegistrySetFreeListParams(std::int32_t entriesPerBlock, std::int32_t blocksToReserve);
int PluginRegistryOpen();
int PluginRegistryClose();

std::int32_t PluginRegistryAddPlugin(PluginRegistry* registry, std::int32_t size, std::uint32_t pluginId,
                                     PluginObjectConstructor constructor, PluginObjectDestructor destructor,
                                     PluginObjectCopy copy);
std::int32_t PluginRegistryGetPluginOffset(const PluginRegistry* registry, std::uint32_t pluginId);
int PluginRegistrySetStaticPluginsSize(PluginRegistry* registry, std::int32_t room);

// RasterCreate treats null as failure and gives the object back without calling the de-init
// function.
const PluginRegistry* PluginRegistryInitObject(const PluginRegistry* registry, void* object);
const PluginRegistry* PluginRegistryDeInitObject(const PluginRegistry* registry, void* object);
// Runs every copy function; null when any of them failed.
const PluginRegistry* PluginRegistryCopyObject(const PluginRegistry* registry, void* destination, const void* source);

std::int32_t PluginRegistryAddPluginStream(PluginRegistry* registry, std::uint32_t pluginId, PluginDataChunkRead read,
                                           PluginDataChunkWrite write, PluginDataChunkGetSize getSize);
std::int32_t PluginRegistryAddPluginStreamAlwaysCallback(PluginRegistry* registry, std::uint32_t pluginId,
                                                         PluginDataChunkAlways always);
std::int32_t PluginRegistryAddPluginRightsCallback(PluginRegistry* registry, std::uint32_t pluginId,
                                                   PluginDataChunkRights rights);
const PluginRegistry* PluginRegistryInvokeRights(const PluginRegistry* registry, std::uint32_t pluginId, void* object,
                                                 std::uint32_t value);

// Bytes of the object's extension-chunk body: every sub-chunk with its 12-byte header.
std::int32_t PluginRegistryGetDataChunksSize(const PluginRegistry* registry, const void* object);

}  // namespace ox
