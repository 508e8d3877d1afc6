#pragma once
// What the frame module's files share: walks over a subtree without recursion, so that a hierarchy
// of any depth (a long chain read from a file) cannot exhaust the stack, and the link edits that
// the hierarchy edits, the destruction and the cloning have in common.

#include <cstddef>

#include "engine/core/frame.h"

namespace ox {

inline Frame* FrameParent(const Frame* frame)
{
    return static_cast<Frame*>(frame->header.parent);
}

// The frame after this one in depth-first, child-list order within the subtree of top; null at
// the end of the subtree.
inline Frame* FrameWalkNext(const Frame* frame, const Frame* top)
{
    if (frame->child) {
        return frame->child;
    }
    while (frame != top) {
        if (frame->next) {
            return frame->next;
        }
        frame = FrameParent(frame);
    }
    return nullptr;
}

// The first frame of the subtree of top in children-before-parents order.
inline Frame* FrameWalkFirstLeaf(Frame* top)
{
    while (top->child) {
        top = top->child;
    }
    return top;
}

// The frame after this one in children-before-parents order within the subtree of top; null after
// top. Read it before destroying the frame.
inline Frame* FrameWalkNextAfterChildren(const Frame* frame, const Frame* top)
{
    if (frame == top) {
        return nullptr;
    }
    if (frame->next) {
        return FrameWalkFirstLeaf(frame->next);
    }
    return FrameParent(frame);
}

// Sets the root field of the frame and of every descendant.
inline void FrameSetSubtreeRoot(Frame* top, Frame* root)
{
    for (Frame* frame = top; frame; frame = FrameWalkNext(frame, top)) {
        frame->root = root;
    }
}

inline FramedObject* FramedObjectOfLink(ListLink* link)
{
    return reinterpret_cast<FramedObject*>(reinterpret_cast<char*>(link) - offsetof(FramedObject, frameLink));
}

// Unlinks the frame from its parent's child list and makes it the root of its subtree, without
// marking anything dirty.
void FrameDetach(Frame* frame);
// Takes a root off the dirty-frame list when it is on it.
void FrameTakeOffDirtyList(Frame* frame);
void FrameSetIdentityMatrix(Matrix* matrix);
PluginRegistry* FrameRegistry();
// Memory for one frame from the free list; null when the module is closed or memory fails.
void* FrameAllocateMemory();
// Returns a frame's memory to the free list unless it belongs to the caller.
void FrameRelease(Frame* frame);

}  // namespace ox
