/*
 * Manages atomics from allocation to drawing, with their memory and that of atomic groups coming
 * from two free lists kept in the engine's module data. AtomicModuleOpen makes the lists and has
 * to succeed before AtomicCreate returns anything; AtomicModuleClose destroys what is still alive.
 * An atomic holds a reference on its geometry, and changes to geometry or frame mark its world
 * bounding sphere stale rather than recompute it. Rendering goes through the atomic's callback, by
 * default into its own pipeline or else the default one. AtomicInstance uses the same callback to
 * prepare geometry ahead of drawing.
 */
#include "engine/world/atomic.h"

#include "engine/core/engine_instance.h"
#include "engine/core/free_list.h"
#include "engine/core/pipeline.h"
#include "engine/core/resources.h"
#include "engine/world/atomic_group.h"
#include "engine/world/geometry.h"
#include "engine/world/world_ids.h"
#include "engine/world/world_membership.h"
#include "engine/world/world_module.h"

namespace ox {

namespace {

constexpr MemoryHint kHintAtomicList = kMemoryHintEngine | kChunkAtomic;
constexpr MemoryHint kHintGroupList = kMemoryHintEngine | kChunkAtomicGroup;
constexpr MemoryHint kHintAtomic = kMemoryHintObject | kChunkAtomic;

// Also serves as the open flag: negative means that there are no free lists to use.
std::int32_t moduleOffset = -1;
// These sizes are read when the module opens, so changing them later affects only the next
// opening.
std::int32_t atomicsPerBlock = 128;
std::int32_t atomicBlocksReserved = 1;
std::int32_t groupsPerBlock = 128;
std::int32_t groupBlocksReserved = 1;
FreeList atomicListRecord;
FreeList groupListRecord;
// The free list's entry size is taken from this registry at opening, so plug-in data must be
// registered before then to have room in each atomic.
PluginRegistry atomicRegistry = PluginRegistryMake(sizeof(Atomic));

AtomicModule* ModuleData()
{
    return static_cast<AtomicModule*>(EnginePluginData(moduleOffset));
}

// Installed on each atomic as its frame synchronisation callback. A stale interpolated local
// sphere is renewed first, then the world sphere is marked stale, because the frame it is derived
// from has moved.
FramedObject* SyncAtomic(FramedObject* object)
{
    auto* atomic = reinterpret_cast<Atomic*>(object);
    if ((atomic->interpolator.flags & kInterpolatorLocalSphereStale) != 0) {
        AtomicInterpolateBoundingSphere(atomic);
    }
    atomic->object.header.privateFlags |= kAtomicWorldSphereStale;
    return object;
}

void DestroyLiveGroup(void* entry, void*)
{
    AtomicGroupDestroy(static_cast<AtomicGroup*>(entry));
}

void DestroyLiveAtomic(void* entry, void*)
{
    AtomicDestroy(static_cast<Atomic*>(entry));
}

// The ties of an atomic in a world follow its geometry at the next frame synchronisation.
void MarkFrameDirtyInWorld(Atomic* atomic)
{
    Frame* frame = AtomicGetFrame(atomic);
    if (frame && AtomicGetWorld(atomic)) {
        FrameMarkDirty(frame);
    }
}

// Clearing the pointer makes a second release harmless; the geometry itself lives on while others
// hold references.
void ReleaseGeometry(Atomic* atomic)
{
    if (atomic->geometry) {
        GeometryDestroy(atomic->geometry);
        atomic->geometry = nullptr;
    }
}

}  // namespace

void* AtomicModuleOpen(void* instance, std::int32_t offset, std::int32_t)
{
    FreeList* atomics = FreeListCreateFull(
        static_cast<std::uint32_t>(atomicRegistry.totalSize), static_cast<std::uint32_t>(atomicsPerBlock),
        alignof(Atomic), static_cast<std::uint32_t>(atomicBlocksReserved), &atomicListRecord, kHintAtomicList);
    if (!atomics) {
        return nullptr;
    }
    FreeList* groups = FreeListCreateFull(
        static_cast<std::uint32_t>(AtomicGroupRegistry()->totalSize), static_cast<std::uint32_t>(groupsPerBlock),
        alignof(AtomicGroup), static_cast<std::uint32_t>(groupBlocksReserved), &groupListRecord, kHintGroupList);
    if (!groups) {
        FreeListDestroy(atomics);
        return nullptr;
    }
    // The offset is stored only once both lists exist, so a failed opening leaves the module
    // marked closed. It must precede the next line, as ModuleData depends on it.
    moduleOffset = offset;
    *ModuleData() = AtomicModule{atomics, groups};
    return instance;
}

void* AtomicModuleClose(void* instance, std::int32_t, std::int32_t)
{
    // Groups first, so that a group's atomics go with their group.
    FreeListForAllUsed(ModuleData()->groups, &DestroyLiveGroup, nullptr);
    FreeListForAllUsed(ModuleData()->atomics, &DestroyLiveAtomic, nullptr);
    FreeListDestroy(ModuleData()->groups);
    FreeListDestroy(ModuleData()->atomics);
    *ModuleData() = AtomicModule{nullptr, nullptr};
    // Reset last, because every step above still reaches the lists through it.
    moduleOffset = -1;
    return instance;
}

int AtomicSetFreeListSize(std::int32_t entries, std::int32_t blocks)
{
    atomicsPerBlock = entries;
    atomicBlocksReserved = blocks;
    return 1;
}

int AtomicGroupSetFreeListSize(std::int32_t entries, std::int32_t blocks)
{
    groupsPerBlock = entries;
    groupBlocksReserved = blocks;
    return 1;
}

FreeList* AtomicGroupFreeList()
{
    return moduleOffset < 0 ? nullptr : ModuleData()->groups;
}

Atomic* AtomicCreate()
{
    if (moduleOffset < 0) {
        return nullptr;
    }
    auto* atomic = static_cast<Atomic*>(FreeListAlloc(ModuleData()->atomics, kHintAtomic));
    if (!atomic) {
        return nullptr;
    }
    FramedObjectInitialize(&atomic->object, kObjectTypeAtomic, &SyncAtomic);
    atomic->object.header.flags = kAtomicRender | kAtomicCollisionTest;
    atomic->object.header.privateFlags = 0;
    atomic->resourceEntry = nullptr;
    atomic->geometry = nullptr;
    // Both spheres start empty; the local one is filled when a geometry is set.
    atomic->localSphere = Sphere{};
    atomic->worldSphere = Sphere{};
    atomic->group = nullptr;
    ListLinkInitHead(&atomic->groupLink);
    atomic->renderCallback = &AtomicRenderDefault;
    atomic->interpolator = Interpolator{kInterpolatorAtCreation, 0, 0, 1.0f, 1.0f, 0.0f};
    atomic->renderFrame = engineInstance->renderFrame;
    ListLinkInitHead(&atomic->sectorTies);
    atomic->pipeline = nullptr;
    // Plug-in constructors run last, on an atomic whose own fields are all set. If they fail,
    // returning the memory is enough, as no geometry or frame is attached yet.
    if (!PluginRegistryInitObject(&atomicRegistry, atomic)) {
        FreeListFree(ModuleData()->atomics, atomic);
        return nullptr;
    }
    return atomic;
}

int AtomicDestroy(Atomic* atomic)
{
    // This comes first because it needs the frame and the world, and the frame is unlinked further
    // down. The plug-in destructors likewise run while geometry and frame are still attached.
    MarkFrameDirtyInWorld(atomic);
    PluginRegistryDeInitObject(&atomicRegistry, atomic);
    if (atomic->resourceEntry) {
        ResourcesFreeEntry(atomic->resourceEntry);
    }
    ReleaseGeometry(atomic);
    FramedObjectUnlinkFrame(&atomic->object);
    FreeListFree(ModuleData()->atomics, atomic);
    return 1;
}

// The clone shares the geometry by reference and gets neither the frame nor the group of the
// source.
Atomic* AtomicClone(const Atomic* atomic)
{
    Atomic* clone = AtomicCreate();
    if (!clone) {
        return nullptr;
    }
    clone->object.header.type = atomic->object.header.type;
    clone->object.header.subtype = atomic->object.header.subtype;
    clone->object.header.flags = atomic->object.header.flags;
    if (atomic->geometry) {
        AtomicSetGeometry(clone, atomic->geometry, 0);
    }
    // Copied after AtomicSetGeometry, which has just put the geometry's own sphere there; a sphere
    // customised on the source would otherwise be lost.
    clone->localSphere = atomic->localSphere;
    clone->renderCallback = atomic->renderCallback;
    clone->pipeline = atomic->pipeline;
    clone->interpolator = atomic->interpolator;
    // AtomicDestroy, not just freeing the memory, since the clone already holds a geometry
    // reference.
    if (!PluginRegistryCopyObject(&atomicRegistry, clone, atomic)) {
        AtomicDestroy(clone);
        return nullptr;
    }
    return clone;
}

Atomic* AtomicSetGeometry(Atomic* atomic, Geometry* geometry, std::uint32_t flags)
{
    if (atomic->geometry == geometry) {
        return atomic;
    }
    // The new geometry is referenced before the old one is released, so it can't vanish if the old
    // one was what kept it alive. A null geometry just detaches the current one.
    if (geometry) {
        GeometryAddRef(geometry);
    }
    ReleaseGeometry(atomic);
    atomic->geometry = geometry;
    MarkFrameDirtyInWorld(atomic);
    // The sphere comes from the first morph target unless the caller asked to keep the present
    // one.
    if (geometry && (flags & kAtomicSameBoundingSphere) == 0) {
        atomic->localSphere = geometry->morphTargets[0].boundingSphere;
        atomic->object.header.privateFlags |= kAtomicWorldSphereStale;
    }
    return atomic;
}

Atomic* AtomicSetFrame(Atomic* atomic, Frame* frame)
{
    FramedObjectSetFrame(&atomic->object, frame);
    atomic->object.header.privateFlags |= kAtomicWorldSphereStale;
    return atomic;
}

Frame* AtomicGetFrame(const Atomic* atomic)
{
    return FramedObjectGetFrame(&atomic->object);
}

Atomic* AtomicRenderDefault(Atomic* atomic)
{
    // The atomic's own pipeline wins over the default one. Null is returned when execution fails,
    // which AtomicInstance reads as failure.
    Pipeline* pipeline = atomic->pipeline ? atomic->pipeline : AtomicGetDefaultPipeline();
    return PipelineExecute(pipeline, atomic, 1) ? atomic : nullptr;
}

// Turns the geometry into its native form by running the render callback in instance-only mode.
// Only geometry with exactly one morph target qualifies, and geometry that is already native
// succeeds at once.
bool AtomicInstance(Atomic* atomic)
{
    Geometry* geometry = atomic->geometry;
    if (!geometry || geometry->morphTargetCount != 1) {
        return false;
    }
    if ((geometry->format & kGeometryNative) != 0) {
        return true;
    }
    // Any earlier instance is dropped, so that the callback has to build a new one.
    if (geometry->resourceEntry) {
        ResourcesFreeEntry(geometry->resourceEntry);
    }
    geometry->format |= kGeometryInstanceOnly;
    const bool rendered = atomic->renderCallback(atomic) != nullptr;
    // The mode flag is cleared whether or not the callback succeeded, or later renders would still
    // run as instance-only. The native flag is set only on success.
    geometry->format &= ~kGeometryInstanceOnly;
    if (rendered) {
        geometry->format |= kGeometryNative;
    }
    return rendered;
}

std::int32_t AtomicRegisterPlugin(std::int32_t size, std::uint32_t pluginId, PluginObjectConstructor constructor,
                                  PluginObjectDestructor destructor, PluginObjectCopy copy)
{
    return PluginRegistryAddPlugin(&atomicRegistry, size, pluginId, constructor, destructor, copy);
}

std::int32_t AtomicRegisterPluginStream(std::uint32_t pluginId, PluginDataChunkRead read, PluginDataChunkWrite write,
                                        PluginDataChunkGetSize getSize)
{
    return PluginRegistryAddPluginStream(&atomicRegistry, pluginId, read, write, getSize);
}

std::int32_t AtomicSetStreamAlwaysCallback(std::uint32_t pluginId, PluginDataChunkAlways always)
{
    return PluginRegistryAddPluginStreamAlwaysCallback(&atomicRegistry, pluginId, always);
}

std::int32_t AtomicSetStreamRightsCallback(std::uint32_t pluginId, PluginDataChunkRights rights)
{
    return PluginRegistryAddPluginRightsCallback(&atomicRegistry, pluginId, rights);
}

std::int32_t AtomicGetPluginOffset(std::uint32_t pluginId)
{
    return PluginRegistryGetPluginOffset(&atomicRegistry, pluginId);
}

PluginRegistry* AtomicRegistry()
{
    return &atomicRegistry;
}

}  // namespace ox
