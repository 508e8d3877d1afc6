#pragma once
// Atomic groups: the atomics, lights and cameras that hang in one frame hierarchy, and the
// atomic-group chunk (type 0x10) that model files hold. Lights and cameras join a group through the
// group-link plug-in (0x10) on their kinds.

#include <cstdint>

#include "engine/core/camera.h"
#include "engine/core/frame.h"
#include "engine/core/list_link.h"
#include "engine/core/plugin_registry.h"
#include "engine/core/stream.h"
#include "engine/world/atomic.h"
#include "engine/world/light.h"

namespace ox {

using AtomicGroupRenderCallback = AtomicGroup* (*)(AtomicGroup* group, void* data);

struct AtomicGroup {
    ObjectHeader header;  // type 2; parent: the group's frame
    ListLink atomics;     // through each atomic's group link
    ListLink lights;      // through each light's group-link data
    ListLink cameras;     // through each camera's group-link data
    ListLink worldLink;
    AtomicGroupRenderCallback renderCallback;
};

constexpr std::uint8_t kObjectTypeAtomicGroup = 2;

// The group-link data on lights and cameras.
struct GroupLink {
    AtomicGroup* group;
    ListLink link;
};

// Registers the group-link data on cameras and on lights; false when either fails.
bool AtomicGroupLinkAttach();

AtomicGroup* AtomicGroupCreate();
// Destroys the group with its atomics, lights, cameras and frame hierarchy.
int AtomicGroupDestroy(AtomicGroup* group);
// Atomics are cloned onto a clone of the frame hierarchy, in reverse order; lights and cameras are
// not copied. An atomic without a frame fails the clone with error 5 of the world objects.
AtomicGroup* AtomicGroupClone(AtomicGroup* group);
AtomicGroup* AtomicGroupSetFrame(AtomicGroup* group, Frame* frame);
Frame* AtomicGroupGetFrame(const AtomicGroup* group);

AtomicGroup* AtomicGroupAddAtomic(AtomicGroup* group, Atomic* atomic);
AtomicGroup* AtomicGroupRemoveAtomic(AtomicGroup* group, Atomic* atomic);
AtomicGroup* AtomicGroupAddLight(AtomicGroup* group, Light* light);
AtomicGroup* AtomicGroupRemoveLight(AtomicGroup* group, Light* light);
AtomicGroup* AtomicGroupAddCamera(AtomicGroup* group, Camera* camera);
AtomicGroup* AtomicGroupRemoveCamera(AtomicGroup* group, Camera* camera);
AtomicGroup* LightGetAtomicGroup(const Light* light);
AtomicGroup* CameraGetAtomicGroup(const Camera* camera);

std::int32_t AtomicGroupGetAtomicCount(const AtomicGroup* group);
std::int32_t AtomicGroupGetLightCount(const AtomicGroup* group);
std::int32_t AtomicGroupGetCameraCount(const AtomicGroup* group);

// Each object in list order until the callback returns null; the callback may remove its object.
AtomicGroup* AtomicGroupForAllAtomics(AtomicGroup* group, Atomic* (*callback)(Atomic* atomic, void* data), void* data);
AtomicGroup* AtomicGroupForAllLights(AtomicGroup* group, Light* (*callback)(Light* light, void* data), void* data);
AtomicGroup* AtomicGroupForAllCameras(AtomicGroup* group, Camera* (*callback)(Camera* camera, void* data), void* data);

// Renders every atomic flagged for rendering; null when any render callback failed.
AtomicGroup* AtomicGroupRender(AtomicGroup* group);
AtomicGroup* AtomicGroupSetRenderCallback(AtomicGroup* group, AtomicGroupRenderCallback callback);
// Null while the default is set.
AtomicGroupRenderCallback AtomicGroupGetRenderCallback(const AtomicGroup* group);
AtomicGroup* AtomicGroupCreateFromSphere(const Vector3* position, float radius);

// The atomic-group chunk.
std::uint32_t AtomicGroupStreamGetSize(const AtomicGroup* group);
const AtomicGroup* AtomicGroupStreamWrite(const AtomicGroup* group, Stream* stream);
// Reads the body of chunk 0x10 (callers find it first). On any failure everything read so far is
// destroyed and null is returned.
AtomicGroup* AtomicGroupStreamRead(Stream* stream);
// The struct's 12 bytes (atomic, light and camera counts) into the buffer; the out count is the
// struct chunk with its header.
void* AtomicGroupStreamReadStruct(Stream* stream, void* buffer, std::uint32_t* length);

std::int32_t AtomicGroupRegisterPlugin(std::int32_t size, std::uint32_t pluginId, PluginObjectConstructor constructor,
                                       PluginObjectDestructor destructor, PluginObjectCopy copy);
std::int32_t AtomicGroupRegisterPluginStream(std::uint32_t pluginId, PluginDataChunkRead read,
                                             PluginDataChunkWrite write, PluginDataChunkGetSize getSize);
std::int32_t AtomicGroupSetStreamAlwaysCallback(std::uint32_t pluginId, PluginDataChunkAlways always);
std::int32_t AtomicGroupGetPluginOffset(std::uint32_t pluginId);
PluginRegistry* AtomicGroupRegistry();

}  // namespace ox
