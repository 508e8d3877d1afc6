#include "engine/core/frame.h"
#include "engine/core/frame_links.h"

namespace ox {

namespace {

// A clone's memory always comes from the free list, and it reaches the dirty list only as the
// root of the finished clone.
constexpr std::uint8_t kFlagsNotCloned = kFrameOnDirtyList | kFrameCallerMemory;

// The clone of one source frame, prepended to the child list of its parent's clone (so that a
// clone lists its children in reverse source order); null when memory or a plug-in fails.
Frame* CloneOne(Frame* source, Frame* parentClone, Frame* cloneRoot)
{
    auto* clone = static_cast<Frame*>(FrameAllocateMemory());
    if (!clone) {
        return nullptr;
    }
    clone->header = source->header;
    clone->header.parent = nullptr;
    clone->header.privateFlags &= static_cast<std::uint8_t>(~kFlagsNotCloned);
    ListLinkInitHead(&clone->dirtyLink);
    clone->modelling = source->modelling;
    clone->world = source->world;
    ListLinkInitHead(&clone->objects);
    clone->child = nullptr;
    clone->next = nullptr;
    clone->root = cloneRoot ? cloneRoot : clone;
    if (!PluginRegistryInitObject(FrameRegistry(), clone)) {
        FrameRelease(clone);
        return nullptr;
    }
    PluginRegistryCopyObject(FrameRegistry(), clone, source);
    if (parentClone) {
        clone->header.parent = parentClone;
        clone->next = parentClone->child;
        parentClone->child = clone;
    }
    return clone;
}

}  // namespace

// Source frames are visited parents first; each source's root field points at its clone from
// then on, which is how its children find the clone of their parent.
Frame* FrameCloneHierarchyKeepLinks(Frame* root)
{
    Frame* cloneRoot = nullptr;
    for (Frame* source = root; source; source = FrameWalkNext(source, root)) {
        Frame* parentClone = source == root ? nullptr : FrameParent(source)->root;
        Frame* clone = CloneOne(source, parentClone, cloneRoot);
        if (!clone) {
            FrameDestroyHierarchy(cloneRoot);
            FrameRestoreRootLinks(root);
            return nullptr;
        }
        source->root = clone;
        if (!cloneRoot) {
            cloneRoot = clone;
        }
    }
    // Every world matrix of the clone is computed at the next update.
    return FrameMarkDirty(cloneRoot);
}

Frame* FrameCloneHierarchy(Frame* root)
{
    Frame* clone = FrameCloneHierarchyKeepLinks(root);
    if (clone) {
        FrameRestoreRootLinks(root);
    }
    return clone;
}

}  // namespace ox
