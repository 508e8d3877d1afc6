#pragma once
// The frame module (engine plug-in 0x403): transform hierarchies. A change only marks its hierarchy
// dirty; world matrices are brought up to date lazily, for one hierarchy when a world matrix is read
// or for every hierarchy on the engine's dirty-frame list in the sync pass of each camera update,
// which also tells the objects placed on the frames to resynchronise.

#include <cstdint>

#include "engine/core/list_link.h"
#include "engine/core/matrix.h"
#include "engine/core/plugin_registry.h"

namespace ox {

struct FreeList;

// The head of every engine object: type (0 frame, 1 atomic, 3 light, 4 camera), subtype, flags and
// private flags, and the parent (for a frame its parent frame, for a framed object its frame).
struct ObjectHeader {
    std::uint8_t type;
    std::uint8_t subtype;
    std::uint8_t flags;
    std::uint8_t privateFlags;
    void* parent;
};

enum ObjectType : std::uint8_t {
    kObjectTypeFrame = 0,
    kObjectTypeAtomic = 1,
    kObjectTypeLight = 3,
    kObjectTypeCamera = 4,
};

struct FramedObject;
// Called in the sync pass for every object of a dirty hierarchy; returns the object.
using FramedObjectSync = FramedObject* (*)(FramedObject* object);

// The head of the objects placed on frames (cameras, lights, atomics).
struct FramedObject {
    ObjectHeader header;  // parent: the frame
    ListLink frameLink;   // in the frame's object list; points at itself while on no frame
    FramedObjectSync sync;
};

struct Frame {
    ObjectHeader header;
    ListLink dirtyLink;  // used only while this frame is a root on the dirty-frame list
    Matrix modelling;    // relative to the parent
    Matrix world;        // valid only while the hierarchy is not stale
    ListLink objects;    // the frameLink of every attached object
    Frame* child;
    Frame* next;  // sibling
    Frame* root;  // the frame itself for a root
};

// Private flags of a frame; the update passes never touch the bits 0xF0.
constexpr std::uint8_t kFrameHierarchyStale = 0x01;   // root: world matrices of the hierarchy stale
constexpr std::uint8_t kFrameHierarchyListed = 0x02;  // root: on the dirty list, objects await their sync
constexpr std::uint8_t kFrameOnDirtyList = 0x03;
constexpr std::uint8_t kFrameWorldStale = 0x04;    // this world matrix and those below must be recomputed
constexpr std::uint8_t kFrameObjectsStale = 0x08;  // this frame's objects are to be synced
constexpr std::uint8_t kFrameChanged = 0x0C;
constexpr std::uint8_t kFrameCallerMemory = 0x10;  // released by the caller, not the free list

// The module's area in the engine instance.
struct FrameModule {
    FreeList* frames;
};

FrameModule* FrameModuleData();

void* FrameModuleOpen(void* instance, std::int32_t offset, std::int32_t size);
void* FrameModuleClose(void* instance, std::int32_t offset, std::int32_t size);
// Takes effect at the next module open.
std::int32_t FrameSetFreeListParams(std::int32_t entriesPerBlock, std::int32_t blocksToReserve);

// The bytes a frame takes with the plug-in data of the frame registry.
std::int32_t FrameGetSize();

// Null when memory or a plug-in constructor fails.
Frame* FrameCreate();
// Fills frame memory of FrameGetSize() bytes as a new root; null when a plug-in constructor failed.
Frame* FrameInitialize(void* memory);
// For caller-owned memory: 0 when a plug-in constructor failed.
int FrameInitializeStatic(Frame* frame);
// Destroys one frame: its children become roots of their own hierarchies, marked dirty. Attached
// objects are not touched: callers detach them first.
int FrameDestroy(Frame* frame);
// FrameDestroy of caller-owned memory.
int FrameDeInitialize(Frame* frame);
// Destroys the frame and every descendant, children before parents; the frame is detached from
// its parent first. Null is accepted.
int FrameDestroyHierarchy(Frame* frame);

Frame* FrameMarkDirty(Frame* frame);
// Brings the hierarchy's world matrices up to date when they are stale.
const Matrix* FrameGetWorldMatrix(Frame* frame);
Frame* FrameGetRoot(const Frame* frame);
// Non-zero while the hierarchy is on the dirty-frame list.
std::uint32_t FrameIsHierarchyDirty(const Frame* frame);
// The sync pass: world matrices of every dirty hierarchy, then the objects' sync functions.
int FrameSyncDirtyList();
Frame* FrameUpdateHierarchy(Frame* root);

// Attaches the child as the first child of the parent, detaching it from any old parent.
Frame* FrameAddChild(Frame* parent, Frame* child);
// The same without marking the new hierarchy dirty.
Frame* FrameAddChildNoUpdate(Frame* parent, Frame* child);
// Detaches a frame from its parent; it becomes a dirty root. A root is returned unchanged.
Frame* FrameRemoveChild(Frame* frame);

using FrameCallback = Frame* (*)(Frame* frame, void* data);
using FramedObjectCallback = FramedObject* (*)(FramedObject* object, void* data);
// Direct children (or attached objects) in list order until the callback returns null; the next
// one is read before each call, so the callback may detach the one it was given.
Frame* FrameForAllChildren(Frame* frame, FrameCallback callback, void* data);
Frame* FrameForAllObjects(Frame* frame, FramedObjectCallback callback, void* data);
// The frame and all its descendants.
std::int32_t FrameCount(const Frame* frame);

// The transform joins the modelling matrix by the combine operation; the frame is marked dirty
// even when the combine operation is refused.
Frame* FrameTranslate(Frame* frame, const Vector3* translation, std::int32_t combine);
Frame* FrameScale(Frame* frame, const Vector3* scale, std::int32_t combine);
Frame* FrameTransform(Frame* frame, const Matrix* matrix, std::int32_t combine);
Frame* FrameRotate(Frame* frame, const Vector3* axis, float degrees, std::int32_t combine);
Frame* FrameSetIdentity(Frame* frame);
Frame* FrameOrthoNormalize(Frame* frame);

Frame* FrameCloneHierarchy(Frame* root);
// Leaves every source frame's root field pointing at its own clone, so that the caller can pair
// source and clone; FrameRestoreRootLinks puts them back. A failed clone restores them itself.
Frame* FrameCloneHierarchyKeepLinks(Frame* root);
Frame* FrameRestoreRootLinks(Frame* frame);

// Fixes the room for plug-in data in caller-owned frames; only before any plug-in registers.
int FrameSetStaticPluginsSize(std::int32_t size);
std::int32_t FrameRegisterPlugin(std::int32_t size, std::uint32_t pluginId, PluginObjectConstructor constructor,
                                 PluginObjectDestructor destructor, PluginObjectCopy copy);
std::int32_t FrameGetPluginOffset(std::uint32_t pluginId);
std::int32_t FrameRegisterPluginStream(std::uint32_t pluginId, PluginDataChunkRead read, PluginDataChunkWrite write,
                                       PluginDataChunkGetSize getSize);
std::int32_t FrameSetPluginStreamAlwaysCallback(std::uint32_t pluginId, PluginDataChunkAlways always);

// Moves the object to the frame's object list (no frame for null) and marks the frame dirty;
// returns the frame.
Frame* FramedObjectSetFrame(FramedObject* object, Frame* frame);
// Takes the object out of its frame's object list; its frame pointer is left as it was.
FramedObject* FramedObjectUnlinkFrame(FramedObject* object);
Frame* FramedObjectGetFrame(const FramedObject* object);
// A framed object on no frame, with the given type and sync function.
void FramedObjectInitialize(FramedObject* object, std::uint8_t type, FramedObjectSync sync);

}  // namespace ox
