/*
 * Keeps a group's atomics, lights and cameras on three circular lists whose heads sit in the
 * group, and creates, walks, renders and destroys the group through them. An atomic carries its
 * link as a member, while a light or camera carries a GroupLink in plug-in data, found through the
 * offsets that AtomicGroupLinkAttach stores, so that call must come before lights or cameras are
 * added. Adding puts an object right after the list head, so a walk meets the newest first.
 * Destruction reuses the walks, with callbacks that unlink an object before destroying it.
 */
#include "engine/world/atomic_group.h"

#include <cstddef>

#include "engine/core/free_list.h"
#include "engine/world/geometry.h"
#include "engine/world/world_ids.h"

namespace ox {

namespace {

constexpr MemoryHint kHintGroup = kMemoryHintObject | kChunkAtomicGroup;

PluginRegistry groupRegistry = PluginRegistryMake(sizeof(AtomicGroup));
// Byte offsets of the GroupLink data inside a light and a camera. Both stay -1 until
// AtomicGroupLinkAttach runs, and LinkOf does not check for that: it would then address the byte
// before the object.
std::int32_t lightLinkOffset = -1;
std::int32_t cameraLinkOffset = -1;

// The default render callback. Its address doubles as the mark for "none set", which
// AtomicGroupGetRenderCallback turns back into null.
AtomicGroup* ReturnGroup(AtomicGroup* group, void*)
{
    return group;
}

GroupLink* LinkOf(void* object, std::int32_t offset)
{
    return reinterpret_cast<GroupLink*>(static_cast<char*>(object) + offset);
}

const GroupLink* LinkOf(const void* object, std::int32_t offset)
{
    return reinterpret_cast<const GroupLink*>(static_cast<const char*>(object) + offset);
}

// Plug-in constructor for the link data: a null group means the object is in no group, and the
// list link starts out pointing at itself.
void* ConstructLink(void* object, std::int32_t offset, std::int32_t)
{
    GroupLink* link = LinkOf(object, offset);
    link->group = nullptr;
    ListLinkInitHead(&link->link);
    return object;
}

// The object whose group-link data holds the list link.
void* ObjectOfLink(ListLink* link, std::int32_t offset)
{
    // Undoes LinkOf. With 8-byte pointers the list link lies 8 bytes into GroupLink, so for
    // plug-in data at offset 200 the link is at object + 208, and 208 - 8 - 200 leads back to the
    // object.
    return reinterpret_cast<char*>(link) - offsetof(GroupLink, link) - offset;
}

std::int32_t CountLinks(const ListLink* head)
{
    std::int32_t count = 0;
    for (const ListLink* link = head->next; link != head; link = link->next) {
        ++count;
    }
    return count;
}

// The object must not be in a group already: its link is overwritten here without being taken out
// of an older list.
void AddLinked(AtomicGroup* group, ListLink* head, void* object, std::int32_t offset)
{
    GroupLink* link = LinkOf(object, offset);
    link->group = group;
    ListLinkAddAfter(head, &link->link);
}

void RemoveLinked(void* object, std::int32_t offset)
{
    GroupLink* link = LinkOf(object, offset);
    ListLinkRemove(&link->link);
    // Pointing the link at itself drops the stale neighbours, leaving the data as ConstructLink
    // made it, ready for another add.
    ListLinkInitHead(&link->link);
    link->group = nullptr;
}

template <typename Object, typename Callback>
void ForAllLinked(ListLink* head, std::int32_t offset, Callback callback, void* data)
{
    for (ListLink* link = head->next; link != head;) {
        // The successor is read first because the callback may unlink and free its own object, as
        // the destroy callbacks do. A callback must not remove the next object, since the walk
        // already holds its link.
        ListLink* next = link->next;
        if (!callback(static_cast<Object*>(ObjectOfLink(link, offset)), data)) {
            return;
        }
        link = next;
    }
}

// Unlinking comes first, while the link data inside the light still exists. The returned pointer
// only tells the walk to go on; it is not dereferenced after the destroy.
Light* DestroyGroupLight(Light* light, void* data)
{
    AtomicGroupRemoveLight(static_cast<AtomicGroup*>(data), light);
    LightDestroy(light);
    return light;
}

Camera* DestroyGroupCamera(Camera* camera, void* data)
{
    AtomicGroupRemoveCamera(static_cast<AtomicGroup*>(data), camera);
    CameraDestroy(camera);
    return camera;
}

Atomic* DestroyGroupAtomic(Atomic* atomic, void* data)
{
    AtomicGroupRemoveAtomic(static_cast<AtomicGroup*>(data), atomic);
    AtomicDestroy(atomic);
    return atomic;
}

}  // namespace

bool AtomicGroupLinkAttach()
{
    cameraLinkOffset = CameraRegisterPlugin(sizeof(GroupLink), kPluginIdGroupLink, &ConstructLink, nullptr, nullptr);
    lightLinkOffset = LightRegisterPlugin(sizeof(GroupLink), kPluginIdGroupLink, &ConstructLink, nullptr, nullptr);
    // Both registrations are attempted even if the first fails; a negative offset marks a failure.
    return cameraLinkOffset >= 0 && lightLinkOffset >= 0;
}

AtomicGroup* AtomicGroupCreate()
{
    FreeList* groups = AtomicGroupFreeList();
    auto* group = groups ? static_cast<AtomicGroup*>(FreeListAlloc(groups, kHintGroup)) : nullptr;
    if (!group) {
        return nullptr;
    }
    group->header = ObjectHeader{kObjectTypeAtomicGroup, 0, 0, 0, nullptr};
    ListLinkInitHead(&group->atomics);
    ListLinkInitHead(&group->lights);
    ListLinkInitHead(&group->cameras);
    ListLinkInitHead(&group->worldLink);
    group->renderCallback = &ReturnGroup;
    // The lists and the callback are set before the plug-in constructors run, so these see a
    // complete, empty group. If one fails, the memory goes straight back to the free list.
    if (!PluginRegistryInitObject(&groupRegistry, group)) {
        FreeListFree(groups, group);
        return nullptr;
    }
    return group;
}

// Plug-in data goes first, while the group's contents and frame are still there. The objects
// follow, and the frames they hang on come last, before the group's own memory.
int AtomicGroupDestroy(AtomicGroup* group)
{
    PluginRegistryDeInitObject(&groupRegistry, group);
    AtomicGroupForAllAtomics(group, &DestroyGroupAtomic, group);
    AtomicGroupForAllLights(group, &DestroyGroupLight, group);
    AtomicGroupForAllCameras(group, &DestroyGroupCamera, group);
    FrameDestroyHierarchy(AtomicGroupGetFrame(group));
    FreeListFree(AtomicGroupFreeList(), group);
    return 1;
}

// Only stores the pointer: a frame set earlier is neither detached nor destroyed. The group's
// frame should be the root of its hierarchy, because AtomicGroupDestroy frees everything from it
// downwards.
AtomicGroup* AtomicGroupSetFrame(AtomicGroup* group, Frame* frame)
{
    group->header.parent = frame;
    return group;
}

Frame* AtomicGroupGetFrame(const AtomicGroup* group)
{
    return static_cast<Frame*>(group->header.parent);
}

AtomicGroup* AtomicGroupAddAtomic(AtomicGroup* group, Atomic* atomic)
{
    ListLinkAddAfter(&group->atomics, &atomic->groupLink);
    atomic->group = group;
    return group;
}

// The group argument serves only as the return value; the atomic leaves whichever list its link is
// in.
AtomicGroup* AtomicGroupRemoveAtomic(AtomicGroup* group, Atomic* atomic)
{
    ListLinkRemove(&atomic->groupLink);
    ListLinkInitHead(&atomic->groupLink);
    atomic->group = nullptr;
    return group;
}

AtomicGroup* AtomicGroupAddLight(AtomicGroup* group, Light* light)
{
    AddLinked(group, &group->lights, light, lightLinkOffset);
    return group;
}

AtomicGroup* AtomicGroupRemoveLight(AtomicGroup* group, Light* light)
{
    RemoveLinked(light, lightLinkOffset);
    return group;
}

AtomicGroup* AtomicGroupAddCamera(AtomicGroup* group, Camera* camera)
{
    AddLinked(group, &group->cameras, camera, cameraLinkOffset);
    return group;
}

AtomicGroup* AtomicGroupRemoveCamera(AtomicGroup* group, Camera* camera)
{
    RemoveLinked(camera, cameraLinkOffset);
    return group;
}

AtomicGroup* LightGetAtomicGroup(const Light* light)
{
    return LinkOf(light, lightLinkOffset)->group;
}

AtomicGroup* CameraGetAtomicGroup(const Camera* camera)
{
    return LinkOf(camera, cameraLinkOffset)->group;
}

// Counted by walking the list at each call, since no total is stored.
std::int32_t AtomicGroupGetAtomicCount(const AtomicGroup* group)
{
    return CountLinks(&group->atomics);
}

std::int32_t AtomicGroupGetLightCount(const AtomicGroup* group)
{
    return CountLinks(&group->lights);
}

std::int32_t AtomicGroupGetCameraCount(const AtomicGroup* group)
{
    return CountLinks(&group->cameras);
}

AtomicGroup* AtomicGroupForAllAtomics(AtomicGroup* group, Atomic* (*callback)(Atomic* atomic, void* data), void* data)
{
    for (ListLink* link = group->atomics.next; link != &group->atomics;) {
        ListLink* next = link->next;
        if (!callback(AtomicOfGroupLink(link), data)) {
            break;
        }
        link = next;
    }
    return group;
}

AtomicGroup* AtomicGroupForAllLights(AtomicGroup* group, Light* (*callback)(Light* light, void* data), void* data)
{
    ForAllLinked<Light>(&group->lights, lightLinkOffset, callback, data);
    return group;
}

AtomicGroup* AtomicGroupForAllCameras(AtomicGroup* group, Camera* (*callback)(Camera* camera, void* data), void* data)
{
    ForAllLinked<Camera>(&group->cameras, cameraLinkOffset, callback, data);
    return group;
}

// Renders the atomics directly and does not consult the group's own render callback. A group with
// nothing flagged for rendering counts as a success.
AtomicGroup* AtomicGroupRender(AtomicGroup* group)
{
    bool allRendered = true;
    for (ListLink* link = group->atomics.next; link != &group->atomics; link = link->next) {
        Atomic* atomic = AtomicOfGroupLink(link);
        if ((atomic->object.header.flags & kAtomicRender) == 0) {
            continue;
        }
        // The result is dropped: the call is made for its effect on the frame, ahead of the
        // atomic's render callback.
        if (Frame* frame = AtomicGetFrame(atomic)) {
            FrameGetWorldMatrix(frame);
        }
        // The callback stands left of the && so that it runs even after an earlier failure. If the
        // second of three atomics fails, the third is still rendered and the group's result is
        // null.
        allRendered = atomic->renderCallback(atomic) != nullptr && allRendered;
    }
    return allRendered ? group : nullptr;
}

AtomicGroup* AtomicGroupSetRenderCallback(AtomicGroup* group, AtomicGroupRenderCallback callback)
{
    group->renderCallback = callback ? callback : &ReturnGroup;
    return group;
}

AtomicGroupRenderCallback AtomicGroupGetRenderCallback(const AtomicGroup* group)
{
    return group->renderCallback == &ReturnGroup ? nullptr : group->renderCallback;
}

AtomicGroup* AtomicGroupCreateFromSphere(const Vector3* position, float radius)
{
    AtomicGroup* group = AtomicGroupCreate();
    Atomic* atomic = AtomicCreate();
    Geometry* geometry = GeometryCreateEmpty(radius);
    Frame* frame = FrameCreate();
    // All four objects are requested before the check, so one cleanup path can release whichever
    // of them exist.
    if (!group || !atomic || !geometry || !frame) {
        if (frame) {
            FrameDestroy(frame);
        }
        if (geometry) {
            GeometryDestroy(geometry);
        }
        if (atomic) {
            AtomicDestroy(atomic);
        }
        if (group) {
            AtomicGroupDestroy(group);
        }
        return nullptr;
    }
    FrameTranslate(frame, position, kCombineReplace);
    AtomicSetGeometry(atomic, geometry, 0);
    // The atomic now holds its own reference, so this drops the one from creation and leaves the
    // atomic as the geometry's sole holder.
    GeometryDestroy(geometry);
    AtomicSetFrame(atomic, frame);
    // Clears only the render bit: the creation flags 0x5 become 0x1, so the collision test stays
    // on while AtomicGroupRender skips the atomic.
    atomic->object.header.flags &= static_cast<std::uint8_t>(~kAtomicRender);
    // Atomic and group share this one frame; it is freed once, with the group's hierarchy.
    AtomicGroupSetFrame(group, frame);
    AtomicGroupAddAtomic(group, atomic);
    return group;
}

std::int32_t AtomicGroupRegisterPlugin(std::int32_t size, std::uint32_t pluginId, PluginObjectConstructor constructor,
                                       PluginObjectDestructor destructor, PluginObjectCopy copy)
{
    return PluginRegistryAddPlugin(&groupRegistry, size, pluginId, constructor, destructor, copy);
}

std::int32_t AtomicGroupRegisterPluginStream(std::uint32_t pluginId, PluginDataChunkRead read,
                                             PluginDataChunkWrite write, PluginDataChunkGetSize getSize)
{
    return PluginRegistryAddPluginStream(&groupRegistry, pluginId, read, write, getSize);
}

std::int32_t AtomicGroupSetStreamAlwaysCallback(std::uint32_t pluginId, PluginDataChunkAlways always)
{
    return PluginRegistryAddPluginStreamAlwaysCallback(&groupRegistry, pluginId, always);
}

std::int32_t AtomicGroupGetPluginOffset(std::uint32_t pluginId)
{
    return PluginRegistryGetPluginOffset(&groupRegistry, pluginId);
}

// Gives the clone and stream code the registry through which they copy, size, read and write
// plug-in data.
PluginRegistry* AtomicGroupRegistry()
{
    return &groupRegistry;
}

}  // namespace ox
