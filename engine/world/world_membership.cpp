/*
 * Keeps cameras, atomics, atomic groups and lights attached to a world through plug-in data held
 * with each object. The constructors for cameras, atomics and lights save the object's sync
 * function and put a wrapper in its place, which calls the saved one first and then redoes the
 * sector ties or the visible sectors. Adding an object records its world and marks its frame dirty
 * where ties or visibility depend on it, so that work waits for the next synchronisation. A group
 * takes its members with it both on entering and on leaving. WorldObjectExtensionsAttach has to
 * run first, as it sets the plug-in offsets.
 */
#include "engine/world/world_membership.h"

#include <cstring>

#include "engine/core/engine.h"
#include "engine/core/engine_instance.h"
#include "engine/core/error.h"
#include "engine/core/matrix.h"
#include "engine/core/resources.h"
#include "engine/world/atomic.h"
#include "engine/world/atomic_group.h"
#include "engine/world/light.h"
#include "engine/world/sector_ties.h"
#include "engine/world/world.h"
#include "engine/world/world_ids.h"
#include "engine/world/world_object_data.h"

namespace ox {

// Filled by WorldObjectExtensionsAttach; a negative offset marks a registration that failed.
WorldObjectOffsets worldObjectOffsets;

namespace {

bool IsLocal(const Light* light)
{
    // Light types are ordered, with the local ones from kLightFirstLocal up. The test decides both
    // which world list a light joins and whether it gets sector ties.
    return LightGetType(light) >= kLightFirstLocal;
}

FramedObject* SyncAtomicInWorld(FramedObject* object)
{
    // The cast relies on the framed object standing at the start of the atomic.
    auto* atomic = reinterpret_cast<Atomic*>(object);
    const AtomicWorldData* data = AtomicWorldDataOf(atomic);
    // The saved sync runs first, and its failure leaves the existing ties as they were.
    if (data->sync && !data->sync(object)) {
        return nullptr;
    }
    if (data->world) {
        // Old ties go before new ones are made; otherwise an atomic that moved would stay tied to
        // sectors it has left, and be tied twice to those it still overlaps.
        AtomicUntieSectors(atomic);
        AtomicTieSectors(atomic, data->world, AtomicGetWorldBoundingSphere(atomic));
    }
    return object;
}

FramedObject* SyncLightInWorld(FramedObject* object)
{
    auto* light = reinterpret_cast<Light*>(object);
    const LightWorldData* data = LightWorldDataOf(light);
    if (data->sync && !data->sync(object)) {
        // Unlike the atomic's wrapper, this one also reports an error when the saved sync fails.
        ErrorReport(kPluginIdWorldErrors, kErrorInvalidArgument);
        return nullptr;
    }
    Frame* frame = LightGetFrame(light);
    // Global lights get no ties, since they reach sectors through the world's own list. A local
    // light without a frame has no position to build the sphere from, so its ties are left alone.
    if (IsLocal(light) && data->world && frame) {
        LightUntieSectors(light);
        const Sphere sphere{FrameGetWorldMatrix(frame)->pos, light->radius};
        LightTieSectors(light, data->world, &sphere);
    }
    return object;
}

Camera* BeginUpdateInWorld(Camera* camera)
{
    const CameraWorldData* data = CameraWorldDataOf(camera);
    // World and frame count are set before the saved function runs, so it already sees the
    // camera's world as current. For a camera in no world the current world becomes null.
    engineInstance->currentWorld = data->world;
    ++engineInstance->renderFrame;
    return data->beginUpdate ? data->beginUpdate(camera) : camera;
}

Camera* EndUpdateInWorld(Camera* camera)
{
    // Cleared before the saved function is called, which therefore can't rely on a current world.
    engineInstance->currentWorld = nullptr;
    const CameraWorldData* data = CameraWorldDataOf(camera);
    return data->endUpdate ? data->endUpdate(camera) : camera;
}

FramedObject* SyncCameraInWorld(FramedObject* object)
{
    auto* camera = reinterpret_cast<Camera*>(object);
    const CameraWorldData* data = CameraWorldDataOf(camera);
    if (data->sync && !data->sync(object)) {
        return nullptr;
    }
    // The visible sectors are rebuilt only after the saved sync has succeeded; on failure the
    // previous list stays.
    if (data->world) {
        CameraRebuildVisibleSectors(camera);
    }
    return object;
}

void* ConstructCamera(void* object, std::int32_t, std::int32_t)
{
    // The camera's own three functions must be saved before they are overwritten below, or the
    // wrappers would have nothing to pass the call on to.
    auto* camera = static_cast<Camera*>(object);
    *CameraWorldDataOf(camera) =
        CameraWorldData{nullptr, 0, 0, nullptr, camera->beginUpdate, camera->endUpdate, camera->object.sync};
    camera->beginUpdate = &BeginUpdateInWorld;
    camera->endUpdate = &EndUpdateInWorld;
    camera->object.sync = &SyncCameraInWorld;
    return object;
}

void* DestructCamera(void* object, std::int32_t, std::int32_t)
{
    auto* camera = static_cast<Camera*>(object);
    CameraWorldData* data = CameraWorldDataOf(camera);
    // The sector array lives as long as the camera: leaving a world merely sets its count to 0,
    // and the memory is released here.
    MemoryFree(data->visible);
    camera->beginUpdate = data->beginUpdate;
    camera->endUpdate = data->endUpdate;
    camera->object.sync = data->sync;
    *data = CameraWorldData{};
    return object;
}

void* CopyCamera(void* destination, const void* source, std::int32_t, std::int32_t)
{
    auto* camera = static_cast<Camera*>(destination);
    // Copies membership alone. The saved functions and the sector array belong to each camera, and
    // copying the array pointer would have it freed twice.
    World* world = CameraWorldDataOf(static_cast<const Camera*>(source))->world;
    if (world) {
        WorldAddCamera(world, camera);
    }
    return destination;
}

void* ConstructAtomic(void* object, std::int32_t, std::int32_t)
{
    auto* atomic = static_cast<Atomic*>(object);
    *AtomicWorldDataOf(atomic) = AtomicWorldData{nullptr, atomic->object.sync};
    atomic->object.sync = &SyncAtomicInWorld;
    // One behind the engine's counter, so that a new atomic doesn't pass for one already handled
    // in the current frame. The cast wraps: with the counter at 0 the value is 65535.
    atomic->renderFrame = static_cast<std::uint16_t>(engineInstance->renderFrame - 1);
    return object;
}

void* DestructAtomic(void* object, std::int32_t, std::int32_t)
{
    auto* atomic = static_cast<Atomic*>(object);
    // Untying comes first, so that no sector is left with a tie to an atomic that is going away.
    AtomicUntieSectors(atomic);
    AtomicWorldData* data = AtomicWorldDataOf(atomic);
    atomic->object.sync = data->sync;
    *data = AtomicWorldData{};
    return object;
}

void* CopyNothing(void* destination, const void*, std::int32_t, std::int32_t)
{
    // Used for atomics: a copy doesn't take over the source's world, in contrast to copied
    // cameras, lights and groups.
    return destination;
}

void* ConstructGroup(void* object, std::int32_t, std::int32_t)
{
    // A group may be constructed while the module has no data; its stamp then starts at 0.
    const WorldObjectsModule* module = WorldObjectsModuleData();
    *GroupWorldDataOf(static_cast<AtomicGroup*>(object)) = GroupWorldData{nullptr, module ? module->walkStamp : 0};
    return object;
}

void* DestructGroup(void* object, std::int32_t, std::int32_t)
{
    return object;
}

void* CopyGroup(void* destination, const void* source, std::int32_t, std::int32_t)
{
    World* world = GroupWorldDataOf(static_cast<const AtomicGroup*>(source))->world;
    if (world) {
        // Goes through the normal add, so the copy is linked and counted, and the members it has
        // at this moment enter the world too.
        WorldAddAtomicGroup(world, static_cast<AtomicGroup*>(destination));
    }
    return destination;
}

void* ConstructLight(void* object, std::int32_t, std::int32_t)
{
    auto* light = static_cast<Light*>(object);
    *LightWorldDataOf(light) = LightWorldData{nullptr, light->object.sync};
    light->object.sync = &SyncLightInWorld;
    return object;
}

void* DestructLight(void* object, std::int32_t, std::int32_t)
{
    LightUntieSectors(static_cast<Light*>(object));
    return object;
}

void* CopyLight(void* destination, const void* source, std::int32_t, std::int32_t)
{
    World* world = LightWorldDataOf(static_cast<const Light*>(source))->world;
    if (world) {
        // The copy needs its own place in the world's light list, which the add gives it; copying
        // the link itself would damage the list.
        WorldAddLight(world, static_cast<Light*>(destination));
    }
    return destination;
}

void MarkFrameDirty(const FramedObject* object)
{
    // An object without a frame is passed over, so nothing is scheduled for it here.
    if (Frame* frame = FramedObjectGetFrame(object)) {
        FrameMarkDirty(frame);
    }
}

void DropAtomic(Atomic* atomic)
{
    // The device data is released whether or not the atomic is in a world.
    if (atomic->resourceEntry) {
        ResourcesFreeEntry(atomic->resourceEntry);
    }
    AtomicUntieSectors(atomic);
    AtomicWorldDataOf(atomic)->world = nullptr;
}

void DropLight(Light* light)
{
    LightWorldData* data = LightWorldDataOf(light);
    // A light in no world isn't linked, so the list must not be touched. This makes it harmless
    // for WorldAddLight to call here for a light that is new.
    if (!data->world) {
        return;
    }
    data->world = nullptr;
    LightUntieSectors(light);
    ListLinkRemove(&light->worldLink);
    // Leaves the link pointing at itself rather than at its former neighbours.
    ListLinkInitHead(&light->worldLink);
}

void DropCamera(Camera* camera)
{
    CameraWorldData* data = CameraWorldDataOf(camera);
    data->world = nullptr;
    // Empties the visible list but keeps its array for reuse by a later world.
    data->count = 0;
}

Atomic* AddGroupAtomic(Atomic* atomic, void* world)
{
    WorldAddAtomic(static_cast<World*>(world), atomic);
    return atomic;
}

Light* AddGroupLight(Light* light, void* world)
{
    WorldAddLight(static_cast<World*>(world), light);
    return light;
}

Camera* AddGroupCamera(Camera* camera, void* world)
{
    WorldAddCamera(static_cast<World*>(world), camera);
    return camera;
}

Atomic* RemoveGroupAtomic(Atomic* atomic, void* world)
{
    // A member may have been moved to another world on its own since the group was added; it then
    // stays there. The light and camera versions below follow the same rule.
    if (AtomicWorldDataOf(atomic)->world == world) {
        DropAtomic(atomic);
    }
    return atomic;
}

Light* RemoveGroupLight(Light* light, void* world)
{
    if (LightWorldDataOf(light)->world == world) {
        DropLight(light);
    }
    return light;
}

Camera* RemoveGroupCamera(Camera* camera, void* world)
{
    if (CameraWorldDataOf(camera)->world == world) {
        DropCamera(camera);
    }
    return camera;
}

}  // namespace

bool WorldObjectExtensionsAttach()
{
    // All five registrations are attempted even when an early one fails; the result is judged at
    // the end.
    const std::int32_t engineOffset = EngineRegisterPlugin(sizeof(WorldObjectsModule), kPluginIdWorldObjects,
                                                           &WorldObjectsModuleOpen, &WorldObjectsModuleClose);
    worldObjectOffsets.camera = CameraRegisterPlugin(sizeof(CameraWorldData), kPluginIdWorldObjects, &ConstructCamera,
                                                     &DestructCamera, &CopyCamera);
    worldObjectOffsets.atomic = AtomicRegisterPlugin(sizeof(AtomicWorldData), kPluginIdWorldObjects, &ConstructAtomic,
                                                     &DestructAtomic, &CopyNothing);
    worldObjectOffsets.group = AtomicGroupRegisterPlugin(sizeof(GroupWorldData), kPluginIdWorldObjects, &ConstructGroup,
                                                         &DestructGroup, &CopyGroup);
    worldObjectOffsets.light =
        LightRegisterPlugin(sizeof(LightWorldData), kPluginIdWorldObjects, &ConstructLight, &DestructLight, &CopyLight);
    return engineOffset >= 0 && worldObjectOffsets.camera >= 0 && worldObjectOffsets.atomic >= 0 &&
           worldObjectOffsets.group >= 0 && worldObjectOffsets.light >= 0;
}

World* WorldAddCamera(World* world, Camera* camera)
{
    MarkFrameDirty(&camera->object);
    CameraWorldDataOf(camera)->world = world;
    return world;
}

World* WorldRemoveCamera(World*, Camera* camera)
{
    // The world argument is ignored: the camera leaves the world it is really in, and that one is
    // returned.
    World* world = CameraWorldDataOf(camera)->world;
    if (!world) {
        return nullptr;
    }
    DropCamera(camera);
    return world;
}

World* CameraGetWorld(const Camera* camera)
{
    return CameraWorldDataOf(camera)->world;
}

World* WorldAddAtomic(World* world, Atomic* atomic)
{
    // Marking the frame has the next synchronisation run SyncAtomicInWorld, which finds the world
    // set below and makes the ties.
    MarkFrameDirty(&atomic->object);
    AtomicWorldDataOf(atomic)->world = world;
    return world;
}

World* WorldRemoveAtomic(World* world, Atomic* atomic)
{
    DropAtomic(atomic);
    return world;
}

World* AtomicGetWorld(const Atomic* atomic)
{
    return AtomicWorldDataOf(atomic)->world;
}

World* WorldAddLight(World* world, Light* light)
{
    // Linked twice, the world's light list would loop.
    DropLight(light);
    LightWorldDataOf(light)->world = world;
    if (IsLocal(light)) {
        // Only local lights need the sync, as only they get ties. Both kinds are linked directly
        // after the list head, so the newest light comes first in a walk.
        MarkFrameDirty(&light->object);
        ListLinkAddAfter(&world->localLights, &light->worldLink);
    } else {
        ListLinkAddAfter(&world->globalLights, &light->worldLink);
    }
    return world;
}

World* WorldRemoveLight(World* world, Light* light)
{
    DropLight(light);
    return world;
}

World* LightGetWorld(const Light* light)
{
    return LightWorldDataOf(light)->world;
}

World* WorldAddAtomicGroup(World* world, AtomicGroup* group)
{
    // Linked twice, the world's group list would loop and its count be wrong.
    if (GroupWorldDataOf(group)->world) {
        // Re-adding a group to its own world keeps the count right: 3 drops to 2 here and returns
        // to 3 below.
        WorldRemoveAtomicGroup(GroupWorldDataOf(group)->world, group);
    }
    ListLinkAddAfter(&world->groups, &group->worldLink);
    ++world->groupCount;
    GroupWorldData* data = GroupWorldDataOf(group);
    data->world = world;
    // Members that are in the group now are added; the callbacks return their object, never null,
    // so that the walk isn't cut short.
    AtomicGroupForAllAtomics(group, &AddGroupAtomic, world);
    AtomicGroupForAllLights(group, &AddGroupLight, world);
    AtomicGroupForAllCameras(group, &AddGroupCamera, world);
    if (Frame* frame = AtomicGroupGetFrame(group)) {
        MatrixUpdateFlags(&frame->modelling, nullptr);
        FrameMarkDirty(frame);
    }
    data->walkStamp = WorldObjectsModuleData()->walkStamp;
    return world;
}

World* WorldRemoveAtomicGroup(World*, AtomicGroup* group)
{
    GroupWorldData* data = GroupWorldDataOf(group);
    World* world = data->world;
    if (!world) {
        ErrorReport(kPluginIdWorldErrors, kErrorWorldGroupNotInWorld);
        return nullptr;
    }
    --world->groupCount;
    // A walk over the groups may be standing on this one, so it is moved on to the next link
    // before this link is taken out.
    if (world->groupIterator == &group->worldLink) {
        world->groupIterator = group->worldLink.next;
    }
    ListLinkRemove(&group->worldLink);
    ListLinkInitHead(&group->worldLink);
    // The local copy of the world is what members are compared with, and each member leaves only
    // if it matches.
    AtomicGroupForAllAtomics(group, &RemoveGroupAtomic, world);
    AtomicGroupForAllLights(group, &RemoveGroupLight, world);
    AtomicGroupForAllCameras(group, &RemoveGroupCamera, world);
    data->world = nullptr;
    return world;
}

World* AtomicGroupGetWorld(const AtomicGroup* group)
{
    return GroupWorldDataOf(group)->world;
}

}  // namespace ox
