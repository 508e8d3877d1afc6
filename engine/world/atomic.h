#pragma once
// Atomics (engine plug-in 0x504): the unit of rendering, one geometry placed by one frame, with a
// local and a cached world bounding sphere, a morph interpolator, a render callback and a pipeline.
// The stand-alone atomic chunk is type 0x14.

#include <cstddef>
#include <cstdint>

#include "engine/core/frame.h"
#include "engine/core/list_link.h"
#include "engine/core/plugin_registry.h"
#include "engine/core/sphere.h"
#include "engine/core/stream.h"

namespace ox {

struct Atomic;
struct FreeList;
struct AtomicGroup;
struct FrameList;
struct Geometry;
struct Pipeline;
struct ResourceEntry;

// Flags of an atomic.
constexpr std::uint8_t kAtomicCollisionTest = 0x1;
constexpr std::uint8_t kAtomicRender = 0x4;
// Private flags of an atomic.
constexpr std::uint8_t kAtomicWorldSphereStale = 0x1;
// Interpolator flags.
constexpr std::uint32_t kInterpolatorDirty = 0x1;  // the morph position moved since the last draw
constexpr std::uint32_t kInterpolatorLocalSphereStale = 0x2;
constexpr std::uint32_t kInterpolatorAtCreation = 0x3;

// Bit 0 of AtomicSetGeometry's flags: keep the local sphere.
constexpr std::uint32_t kAtomicSameBoundingSphere = 0x1;

using AtomicRenderCallback = Atomic* (*)(Atomic* atomic);

struct Interpolator {
    std::uint32_t flags;
    std::uint16_t startMorphTarget;
    std::uint16_t endMorphTarget;
    float time;
    float recipTime;
    float position;
};

struct Atomic {
    FramedObject object;  // type 1; flags kAtomicRender | kAtomicCollisionTest at creation
    ResourceEntry* resourceEntry;
    Geometry* geometry;  // one reference
    Sphere localSphere;
    Sphere worldSphere;
    AtomicGroup* group;
    ListLink groupLink;
    AtomicRenderCallback renderCallback;
    Interpolator interpolator;
    std::uint16_t renderFrame;
    ListLink sectorTies;
    Pipeline* pipeline;  // null: the default atomic pipeline
};

// The atomic whose group link this is.
inline Atomic* AtomicOfGroupLink(ListLink* link)
{
    return reinterpret_cast<Atomic*>(reinterpret_cast<char*>(link) - offsetof(Atomic, groupLink));
}

// The module's area in the engine instance.
struct AtomicModule {
    FreeList* atomics;
    FreeList* groups;
};

void* AtomicModuleOpen(void* instance, std::int32_t offset, std::int32_t size);
// Destroys every group still alive with its contents, then every atomic still alive.
void* AtomicModuleClose(void* instance, std::int32_t offset, std::int32_t size);
int AtomicSetFreeListSize(std::int32_t entriesPerBlock, std::int32_t blocksToReserve);
int AtomicGroupSetFreeListSize(std::int32_t entriesPerBlock, std::int32_t blocksToReserve);
// The free list of groups, for the group module.
FreeList* AtomicGroupFreeList();

Atomic* AtomicCreate();
// Callers take the atomic out of its group and world first.
int AtomicDestroy(Atomic* atomic);
Atomic* AtomicClone(const Atomic* atomic);
Atomic* AtomicSetGeometry(Atomic* atomic, Geometry* geometry, std::uint32_t flags);
Atomic* AtomicSetFrame(Atomic* atomic, Frame* frame);
Frame* AtomicGetFrame(const Atomic* atomic);
const Sphere* AtomicGetWorldBoundingSphere(Atomic* atomic);
Atomic* AtomicInterpolateBoundingSphere(Atomic* atomic);
// Runs the atomic's pipeline, or the default atomic pipeline; null when there is none.
Atomic* AtomicRenderDefault(Atomic* atomic);
// Builds device data ahead of the first frame; only for a geometry of one morph target.
bool AtomicInstance(Atomic* atomic);

// The stand-alone atomic chunk, its geometry inline.
std::uint32_t AtomicStreamGetSize(const Atomic* atomic);
const Atomic* AtomicStreamWrite(const Atomic* atomic, Stream* stream);
Atomic* AtomicStreamRead(Stream* stream);
// The group's size and writer of an atomic chunk whose indexes point into the group's lists.
std::uint32_t AtomicStreamGetSizeInGroup(const Atomic* atomic);
const Atomic* AtomicStreamWriteInGroup(const Atomic* atomic, std::int32_t frameIndex, std::int32_t geometryIndex,
                                       Stream* stream);
// Reads an atomic chunk body; with lists, its frame and geometry are taken from them by index
// (indexes outside the lists make the chunk malformed), without them the geometry is read inline.
struct GeometryList {
    Geometry** geometries;
    std::int32_t count;
};
Atomic* AtomicStreamReadInGroup(Stream* stream, const FrameList* frames, const GeometryList* geometries);

std::int32_t AtomicRegisterPlugin(std::int32_t size, std::uint32_t pluginId, PluginObjectConstructor constructor,
                                  PluginObjectDestructor destructor, PluginObjectCopy copy);
std::int32_t AtomicRegisterPluginStream(std::uint32_t pluginId, PluginDataChunkRead read, PluginDataChunkWrite write,
                                        PluginDataChunkGetSize getSize);
std::int32_t AtomicSetStreamAlwaysCallback(std::uint32_t pluginId, PluginDataChunkAlways always);
std::int32_t AtomicSetStreamRightsCallback(std::uint32_t pluginId, PluginDataChunkRights rights);
std::int32_t AtomicGetPluginOffset(std::uint32_t pluginId);
PluginRegistry* AtomicRegistry();

}  // namespace ox
