#include <cstddef>

#include "engine/core/engine_instance.h"
#include "engine/core/frame.h"
#include "engine/core/frame_links.h"

namespace ox {

namespace {

Frame* FrameOfDirtyLink(ListLink* link)
{
    return reinterpret_cast<Frame*>(reinterpret_cast<char*>(link) - offsetof(Frame, dirtyLink));
}

// Moves every member of the list to the other head and leaves the list empty.
void MoveList(ListLink* from, ListLink* to)
{
    if (ListLinkIsEmpty(from)) {
        ListLinkInitHead(to);
        return;
    }
    to->next = from->next;
    to->previous = from->previous;
    to->next->previous = to;
    to->previous->next = to;
    ListLinkInitHead(from);
}

// Recomputes the world matrix when the frame or one of its ancestors changed; the change is
// handed down to the children, which the walks visit after their parent.
void UpdateWorld(Frame* frame)
{
    if (!(frame->header.privateFlags & kFrameWorldStale)) {
        return;
    }
    if (const Frame* parent = FrameParent(frame)) {
        MatrixMultiply(&frame->world, &frame->modelling, &parent->world);
    } else {
        frame->world = frame->modelling;
    }
    for (Frame* child = frame->child; child; child = child->next) {
        child->header.privateFlags |= kFrameWorldStale;
    }
    frame->header.privateFlags &= static_cast<std::uint8_t>(~kFrameWorldStale);
}

// Every object is synced, whatever its sync function answers.
void SyncObjects(Frame* frame)
{
    FrameForAllObjects(
        frame,
        [](FramedObject* object, void*) {
            if (object->sync) {
                object->sync(object);
            }
            return object;
        },
        nullptr);
}

// Each frame's bits are cleared before its objects are synced, so that a change a sync function
// makes is kept for the next pass.
void SyncHierarchy(Frame* root, std::uint8_t rootBits)
{
    if (rootBits & kFrameHierarchyStale) {
        for (Frame* frame = root; frame; frame = FrameWalkNext(frame, root)) {
            UpdateWorld(frame);
            frame->header.privateFlags &= static_cast<std::uint8_t>(~kFrameChanged);
            SyncObjects(frame);
        }
        return;
    }
    // The matrices were brought up to date by a world-matrix read; only the objects wait.
    for (Frame* frame = root; frame; frame = FrameWalkNext(frame, root)) {
        frame->header.privateFlags &= static_cast<std::uint8_t>(~kFrameObjectsStale);
        SyncObjects(frame);
    }
}

}  // namespace

Frame* FrameMarkDirty(Frame* frame)
{
    Frame* root = frame->root;
    if (!(root->header.privateFlags & kFrameOnDirtyList)) {
        ListLinkAddAfter(&engineInstance->dirtyFrames, &root->dirtyLink);
    }
    root->header.privateFlags |= kFrameOnDirtyList;
    frame->header.privateFlags |= kFrameChanged;
    return frame;
}

void FrameTakeOffDirtyList(Frame* frame)
{
    if (frame->header.privateFlags & kFrameOnDirtyList) {
        ListLinkRemove(&frame->dirtyLink);
        ListLinkInitHead(&frame->dirtyLink);
        frame->header.privateFlags &= static_cast<std::uint8_t>(~kFrameOnDirtyList);
    }
}

// The list is taken over whole before any sync function runs, and each root leaves the dirty
// state before its hierarchy is walked: a sync function that changes a frame puts its hierarchy
// on the fresh list for the next pass instead of losing the change.
int FrameSyncDirtyList()
{
    ListLink pending;
    MoveList(&engineInstance->dirtyFrames, &pending);
    while (!ListLinkIsEmpty(&pending)) {
        ListLink* link = pending.next;
        ListLinkRemove(link);
        ListLinkInitHead(link);
        Frame* root = FrameOfDirtyLink(link);
        const std::uint8_t rootBits = root->header.privateFlags;
        root->header.privateFlags &= static_cast<std::uint8_t>(~kFrameOnDirtyList);
        SyncHierarchy(root, rootBits);
    }
    return 1;
}

Frame* FrameUpdateHierarchy(Frame* root)
{
    for (Frame* frame = root; frame; frame = FrameWalkNext(frame, root)) {
        UpdateWorld(frame);
    }
    root->header.privateFlags &= static_cast<std::uint8_t>(~(kFrameHierarchyStale | kFrameWorldStale));
    return root;
}

const Matrix* FrameGetWorldMatrix(Frame* frame)
{
    if (frame->root->header.privateFlags & kFrameHierarchyStale) {
        FrameUpdateHierarchy(frame->root);
    }
    return &frame->world;
}

std::uint32_t FrameIsHierarchyDirty(const Frame* frame)
{
    return frame->root->header.privateFlags & kFrameOnDirtyList;
}

}  // namespace ox
