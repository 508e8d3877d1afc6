/*
 * Copies a group by cloning its frame hierarchy, then each atomic, and hanging each copy on the
 * clone of its source frame. The frame lookup relies on links that the hierarchy clone leaves in
 * the source frames, so the atomics must be cloned before those links are restored.
 */
#include "engine/core/error.h"
#include "engine/world/atomic_group.h"
#include "engine/world/world_ids.h"

namespace ox {

namespace {

// While the source hierarchy is cloned with its links kept, each source frame's root field names
// its clone.
Frame* CloneOf(const Frame* frame)
{
    return frame->root;
}

bool CloneAtomics(AtomicGroup* group, AtomicGroup* clone)
{
    for (ListLink* link = group->atomics.next; link != &group->atomics; link = link->next) {
        const Atomic* atomic = AtomicOfGroupLink(link);
        const Frame* frame = AtomicGetFrame(atomic);
        if (!frame) {
            ErrorReport(kPluginIdWorldErrors, kErrorWorldAtomicWithoutFrame);
            return false;
        }
        Atomic* copy = AtomicClone(atomic);
        if (!copy) {
            return false;
        }
        // The source frame must belong to the group's hierarchy, or its root field would not name
        // a clone.
        AtomicSetFrame(copy, CloneOf(frame));
        AtomicGroupAddAtomic(clone, copy);
    }
    return true;
}

}  // namespace

AtomicGroup* AtomicGroupClone(AtomicGroup* group)
{
    AtomicGroup* clone = AtomicGroupCreate();
    if (!clone) {
        return nullptr;
    }
    Frame* root = AtomicGroupGetFrame(group);
    Frame* rootClone = root ? FrameCloneHierarchyKeepLinks(root) : nullptr;
    if (root && !rootClone) {
        AtomicGroupDestroy(clone);
        return nullptr;
    }
    AtomicGroupSetFrame(clone, rootClone);
    const bool cloned = CloneAtomics(group, clone);
    // Runs before the result is checked, so the source gets its root links back on failure too.
    if (root) {
        FrameRestoreRootLinks(root);
    }
    if (!cloned) {
        AtomicGroupDestroy(clone);
        return nullptr;
    }
    clone->renderCallback = group->renderCallback;
    PluginRegistryCopyObject(AtomicGroupRegistry(), clone, group);
    return clone;
}

}  // namespace ox
