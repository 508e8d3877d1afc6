/*
 * Creates and destroys frames and owns the two things they depend on: the free list their memory
 * comes from and the registry that sizes and constructs their plug-in data. The list lives from
 * module open to module close, while the registry is static and outlasts both. Creation takes
 * memory, fills in a lone root and then runs the plug-in constructors; destruction runs the
 * destructors, unlinks the frame and then gives the memory back. Frames in caller-owned memory
 * share these steps but carry a flag that keeps them out of the free list.
 */
#include "engine/core/frame.h"

#include "engine/core/engine_instance.h"
#include "engine/core/frame_links.h"
#include "engine/core/free_list.h"

namespace ox {

namespace {

constexpr MemoryHint kHintFrameList = 0x4000E;
constexpr MemoryHint kHintFrame = 0x3000E;
// Matrix rows are loaded four floats at once by vectorised kernels.
constexpr std::uint32_t kFrameAlignment = 16;

// -1 while the module is closed; FrameAllocateMemory tests it before it touches the module's area.
std::int32_t moduleOffset = -1;
std::int32_t entriesPerBlock = 50;
std::int32_t blocksToReserve = 1;
FreeList frameListRecord;
PluginRegistry frameRegistry = PluginRegistryMake(sizeof(Frame));

const Matrix kIdentity = {{1.0f, 0.0f, 0.0f}, kMatrixFlagIdentity | kMatrixFlagOrthonormal,
                          {0.0f, 1.0f, 0.0f}, 0,
                          {0.0f, 0.0f, 1.0f}, 0,
                          {0.0f, 0.0f, 0.0f}, 0};

// Destroys one frame; its children become dirty roots of their own hierarchies.
void DestroyOne(Frame* frame)
{
    // Destructors run first, while the frame still has its parent and children.
    PluginRegistryDeInitObject(&frameRegistry, frame);
    if (FrameParent(frame)) {
        FrameDetach(frame);
    }
    // The link is part of the frame, so leaving it listed would keep the dirty list pointing into
    // released memory.
    FrameTakeOffDirtyList(frame);
    Frame* child = frame->child;
    frame->child = nullptr;
    while (child) {
        // Read before the sibling link is cleared below, or the rest of the children would be
        // lost.
        Frame* next = child->next;
        child->header.parent = nullptr;
        child->next = nullptr;
        FrameSetSubtreeRoot(child, child);
        // Its world matrix still holds the old parent's transform.
        FrameMarkDirty(child);
        child = next;
    }
}

}  // namespace

FrameModule* FrameModuleData()
{
    return static_cast<FrameModule*>(EnginePluginData(moduleOffset));
}

void* FrameModuleOpen(void* instance, std::int32_t offset, std::int32_t)
{
    // The entry size is taken from the registry now, so plug-in data meant to fit in listed frames
    // has to be registered before the module opens.
    FreeList* frames = FreeListCreateFull(
        static_cast<std::uint32_t>(frameRegistry.totalSize), static_cast<std::uint32_t>(entriesPerBlock),
        kFrameAlignment, static_cast<std::uint32_t>(blocksToReserve), &frameListRecord, kHintFrameList);
    if (!frames) {
        return nullptr;
    }
    moduleOffset = offset;
    // This write goes through engineInstance, whereas the dirty list head is reached through the
    // argument, so both must name the same instance.
    FrameModuleData()->frames = frames;
    ListLinkInitHead(&static_cast<EngineInstance*>(instance)->dirtyFrames);
    return instance;
}

void* FrameModuleClose(void* instance, std::int32_t, std::int32_t)
{
    FreeListDestroy(FrameModuleData()->frames);
    FrameModuleData()->frames = nullptr;
    // Reset last, because FrameModuleData needs the offset to reach the list.
    moduleOffset = -1;
    return instance;
}

std::int32_t FrameSetFreeListParams(std::int32_t entries, std::int32_t blocks)
{
    entriesPerBlock = entries;
    blocksToReserve = blocks;
    return 1;
}

std::int32_t FrameGetSize()
{
    return frameRegistry.totalSize;
}

PluginRegistry* FrameRegistry()
{
    return &frameRegistry;
}

void FrameSetIdentityMatrix(Matrix* matrix)
{
    *matrix = kIdentity;
}

Frame* FrameInitialize(void* memory)
{
    Frame* frame = static_cast<Frame*>(memory);
    frame->header = ObjectHeader{kObjectTypeFrame, 0, 0, 0, nullptr};
    ListLinkInitHead(&frame->dirtyLink);
    frame->modelling = kIdentity;
    // A new root's world matrix equals its modelling matrix, so no stale flag is needed.
    frame->world = kIdentity;
    ListLinkInitHead(&frame->objects);
    frame->child = nullptr;
    frame->next = nullptr;
    frame->root = frame;
    // Constructors run last and therefore see a complete frame.
    return PluginRegistryInitObject(&frameRegistry, frame) ? frame : nullptr;
}

int FrameInitializeStatic(Frame* frame)
{
    if (!FrameInitialize(frame)) {
        return 0;
    }
    // Set only now because FrameInitialize clears the private flags.
    frame->header.privateFlags |= kFrameCallerMemory;
    return 1;
}

void* FrameAllocateMemory()
{
    return moduleOffset < 0 ? nullptr : FreeListAlloc(FrameModuleData()->frames, kHintFrame);
}

Frame* FrameCreate()
{
    void* memory = FrameAllocateMemory();
    if (!memory) {
        return nullptr;
    }
    Frame* frame = FrameInitialize(memory);
    if (!frame) {
        // Goes straight to the free list: the memory came from there and holds no usable frame.
        FreeListFree(FrameModuleData()->frames, memory);
    }
    return frame;
}

void FrameRelease(Frame* frame)
{
    if (!(frame->header.privateFlags & kFrameCallerMemory)) {
        FreeListFree(FrameModuleData()->frames, frame);
    }
}

int FrameDestroy(Frame* frame)
{
    DestroyOne(frame);
    FrameRelease(frame);
    return 1;
}

int FrameDeInitialize(Frame* frame)
{
    // Never releases memory, whatever the flags say; that is left to the caller.
    DestroyOne(frame);
    return 1;
}

int FrameDestroyHierarchy(Frame* frame)
{
    if (!frame) {
        return 1;
    }
    // A parent left pointing at the destroyed frame would be walked into freed memory.
    if (FrameParent(frame)) {
        FrameDetach(frame);
    }
    // Starting at a leaf puts children before parents: with B and C under A, A goes last. No child
    // has to be made a root, as DestroyOne would do, because the whole subtree goes.
    Frame* current = FrameWalkFirstLeaf(frame);
    while (current) {
        // The next frame is found before this one is released, since the walk reads its links.
        Frame* following = FrameWalkNextAfterChildren(current, frame);
        PluginRegistryDeInitObject(&frameRegistry, current);
        FrameTakeOffDirtyList(current);
        FrameRelease(current);
        current = following;
    }
    return 1;
}

int FrameSetStaticPluginsSize(std::int32_t size)
{
    // Rounds up to a multiple of 8: 20 becomes (20 + 7) / 8 * 8 = 24, and 16 stays 16.
    const std::int32_t room = (size + kPluginDataAlignment - 1) / kPluginDataAlignment * kPluginDataAlignment;
    return PluginRegistrySetStaticPluginsSize(&frameRegistry, room);
}

std::int32_t FrameRegisterPlugin(std::int32_t size, std::uint32_t pluginId, PluginObjectConstructor constructor,
                                 PluginObjectDestructor destructor, PluginObjectCopy copy)
{
    // The size is passed on as given, without the rounding that FrameSetStaticPluginsSize applies.
    return PluginRegistryAddPlugin(&frameRegistry, size, pluginId, constructor, destructor, copy);
}

std::int32_t FrameGetPluginOffset(std::uint32_t pluginId)
{
    return PluginRegistryGetPluginOffset(&frameRegistry, pluginId);
}

std::int32_t FrameRegisterPluginStream(std::uint32_t pluginId, PluginDataChunkRead read, PluginDataChunkWrite write,
                                       PluginDataChunkGetSize getSize)
{
    return PluginRegistryAddPluginStream(&frameRegistry, pluginId, read, write, getSize);
}

std::int32_t FrameSetPluginStreamAlwaysCallback(std::uint32_t pluginId, PluginDataChunkAlways always)
{
    return PluginRegistryAddPluginStreamAlwaysCallback(&frameRegistry, pluginId, always);
}

}  // namespace ox
