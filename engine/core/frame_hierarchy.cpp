/*
 * Edits and queries the tree of frames. Children form a singly linked list headed in the parent,
 * and each frame caches the root of its hierarchy, so an edit rewrites that field through the
 * whole moved subtree. The updating variants then mark the frame dirty, which puts its current
 * root on the list for the next sync.
 */
#include "engine/core/frame.h"
#include "engine/core/frame_links.h"

namespace ox {

void FrameDetach(Frame* frame)
{
    Frame* parent = FrameParent(frame);
    // Holds the address of the pointer that leads to the frame, so the first child and a later one
    // are unlinked by the same write. The frame must have a parent.
    Frame** link = &parent->child;
    while (*link && *link != frame) {
        link = &(*link)->next;
    }
    if (*link) {
        *link = frame->next;
    }
    frame->header.parent = nullptr;
    frame->next = nullptr;
    FrameSetSubtreeRoot(frame, frame);
}

Frame* FrameRemoveChild(Frame* frame)
{
    if (!FrameParent(frame)) {
        return frame;
    }
    FrameDetach(frame);
    // The frame is its own root by now, so it goes on the dirty list itself, not its former root.
    return FrameMarkDirty(frame);
}

// A frame that joins another hierarchy is no root any more, so it cannot stay on the list of
// dirty roots; the update variant then marks the hierarchy it joined.
Frame* FrameAddChildNoUpdate(Frame* parent, Frame* child)
{
    if (FrameParent(child)) {
        FrameDetach(child);
    }
    child->next = parent->child;
    parent->child = child;
    child->header.parent = parent;
    FrameSetSubtreeRoot(child, parent->root);
    FrameTakeOffDirtyList(child);
    return parent;
}

Frame* FrameAddChild(Frame* parent, Frame* child)
{
    FrameAddChildNoUpdate(parent, child);
    FrameMarkDirty(child);
    return parent;
}

Frame* FrameForAllChildren(Frame* frame, FrameCallback callback, void* data)
{
    Frame* child = frame->child;
    while (child) {
        // Read before the callback, which may detach or destroy the child.
        Frame* next = child->next;
        if (!callback(child, data)) {
            break;
        }
        child = next;
    }
    return frame;
}

std::int32_t FrameCount(const Frame* frame)
{
    std::int32_t count = 0;
    for (const Frame* current = frame; current; current = FrameWalkNext(current, frame)) {
        ++count;
    }
    return count;
}

Frame* FrameGetRoot(const Frame* frame)
{
    return frame->root;
}

Frame* FrameRestoreRootLinks(Frame* frame)
{
    Frame* parent = FrameParent(frame);
    FrameSetSubtreeRoot(frame, parent ? parent->root : frame);
    return frame;
}

}  // namespace ox
