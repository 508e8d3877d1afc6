/*
 * Ties objects to frames through a link embedded in the object: attaching stores the frame as the
 * header's parent and puts the link in the frame's object list. It also marks the frame dirty, so
 * that the next sync pass reaches the object.
 */
#include "engine/core/frame.h"
#include "engine/core/frame_links.h"

namespace ox {

void FramedObjectInitialize(FramedObject* object, std::uint8_t type, FramedObjectSync sync)
{
    // No frame yet. A null sync function is allowed: the sync pass skips such an object.
    object->header = ObjectHeader{type, 0, 0, 0, nullptr};
    ListLinkInitHead(&object->frameLink);
    object->sync = sync;
}

Frame* FramedObjectGetFrame(const FramedObject* object)
{
    return static_cast<Frame*>(object->header.parent);
}

// The link is left pointing at itself, so that unlinking twice changes nothing.
FramedObject* FramedObjectUnlinkFrame(FramedObject* object)
{
    if (object->header.parent) {
        ListLinkRemove(&object->frameLink);
        ListLinkInitHead(&object->frameLink);
    }
    return object;
}

Frame* FramedObjectSetFrame(FramedObject* object, Frame* frame)
{
    // Must come before the link is added elsewhere, or the old neighbours would still point at it.
    FramedObjectUnlinkFrame(object);
    object->header.parent = frame;
    if (!frame) {
        return nullptr;
    }
    ListLinkAddAfter(&frame->objects, &object->frameLink);
    return FrameMarkDirty(frame);
}

Frame* FrameForAllObjects(Frame* frame, FramedObjectCallback callback, void* data)
{
    ListLink* link = frame->objects.next;
    while (link != &frame->objects) {
        // Read first, because the callback may move the object to another frame's list.
        ListLink* next = link->next;
        if (!callback(FramedObjectOfLink(link), data)) {
            break;
        }
        link = next;
    }
    return frame;
}

}  // namespace ox
