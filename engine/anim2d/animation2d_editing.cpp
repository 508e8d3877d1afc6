// The editing forms: keyframes expanded into one record per child, and whole animations expanded (every
// keyframe, the scene's children as records of their own) or compacted back, their bindings made anew
// over the objects where they then stand.
#include <cstring>

#include "engine/anim2d/animation2d.h"
#include "engine/core/error.h"
#include "engine/core/memory.h"
#include "engine/toolkit2d/object2d.h"
#include "engine/toolkit2d/toolkit2d_ids.h"

namespace ox {

namespace {

// Only the parts that from carries are copied, and the rest of into stays as it was. When two
// records name the same child, the later one wins part by part: a matrix record followed by an
// offset record gives one record holding both.
void MergeInto(Animation2DKeyframeRecord* into, const Animation2DKeyframeRecord& from)
{
    if ((from.parts & kAnimation2DPartMatrix) != 0) {
        into->matrix = from.matrix;
    }
    if ((from.parts & kAnimation2DPartOffset) != 0) {
        into->offset = from.offset;
    }
    if ((from.parts & kAnimation2DPartMultiplier) != 0) {
        into->multiplier = from.multiplier;
    }
    // Depth has no part bit of its own here: it travels with visibility, so a record without that
    // part leaves both values alone.
    if ((from.parts & kAnimation2DPartVisibility) != 0) {
        into->visible = from.visible;
        into->depth = from.depth;
    }
    if ((from.parts & kAnimation2DPartPair) != 0) {
        std::memcpy(into->pair, from.pair, sizeof(into->pair));
    }
    // Bits outside kAnimation2DPartsKnown are dropped, since no field was copied for them.
    into->parts |= from.parts & kAnimation2DPartsKnown;
}

// The keyframe's records replaced by count records of their own.
void ReplaceRecords(Animation2DKeyframe* keyframe, Animation2DKeyframeRecord* records, std::int32_t count,
                    std::int32_t form)
{
    // The keyframe takes over the new array and the old one is freed here, so a caller must have
    // copied what it needs from the old records before this call.
    MemoryFree(keyframe->records);
    keyframe->records = records;
    keyframe->count = count;
    keyframe->form = form;
}

Animation2DKeyframeRecord* NewRecords(std::int32_t count)
{
    // Zero records give a null array without an error. Callers tell this from a failed allocation
    // by testing their count as well.
    if (count == 0) {
        return nullptr;
    }
    auto* records = static_cast<Animation2DKeyframeRecord*>(
        MemoryAlloc(sizeof(Animation2DKeyframeRecord) * static_cast<std::size_t>(count), kHintToolkit2DRecord));
    if (records == nullptr) {
        ErrorReport(kPluginIdToolkit2D, kErrorOutOfMemory);
    }
    return records;
}

// Every keyframe of every track into the form; false when memory ran out.
bool ReshapeKeyframes(Animation2D* animation, bool expand)
{
    for (std::int32_t i = 0; i < animation->subCount; ++i) {
        Animation2DSubAnimation& sub = animation->subs[i];
        for (std::int32_t k = 0; k < sub.track.count; ++k) {
            Animation2DKeyframe* keyframe = sub.track.entries[k].keyframe;
            if ((expand ? Animation2DKeyframeExpand(keyframe, sub.binding.count)
                        : Animation2DKeyframeCompact(keyframe)) == nullptr) {
                return false;
            }
        }
        // The editable flag changes only once the whole track has the new form, so a failure above
        // leaves this track's flag as it was.
        sub.track.flags =
            expand ? sub.track.flags | kAnimation2DTrackEditable : sub.track.flags & ~kAnimation2DTrackEditable;
    }
    return true;
}

// The child of the new binding standing where the old binding's child stood.
Object2D* Moved(const Animation2DBinding& from, const Animation2DBinding& to, const Object2D* child)
{
    // Matching is by index. Null comes back when the child was not in the old binding, or when its
    // index lies past the new count.
    for (std::int32_t c = 0; c < from.count && c < to.count; ++c) {
        if (from.children[c] == child) {
            return to.children[c];
        }
    }
    return nullptr;
}

// Each sub-animation bound again to its object, whose children may have moved; the work states keep
// what they hold, so that play goes on as before.
bool Rebind(Animation2D* animation)
{
    bool bound = true;
    for (std::int32_t i = 0; i < animation->subCount; ++i) {
        Animation2DBinding* binding = &animation->subs[i].binding;
        // The copy keeps the old arrays reachable while the binding is built anew, because the
        // states and the child pointers in them are still needed below.
        const Animation2DBinding old = *binding;
        *binding = Animation2DBinding{nullptr, nullptr, nullptr, 0};
        Object2D* object = Animation2DSubAnimationObject(animation, i);
        // A sub-animation without an object keeps the empty binding, which does not count as a
        // failure.
        if (object != nullptr && Animation2DBindingInitialize(binding, object) == nullptr) {
            bound = false;
        }
        for (std::int32_t c = 0; c < binding->count && c < old.count; ++c) {
            Animation2DObjectState& state = binding->states[c];
            // The copied state still points at the old objects, so the object and each of the pair
            // pointers are replaced right after.
            state = old.states[c];
            state.object = binding->children[c];
            for (Object2D*& pair : state.pairObjects) {
                pair = Moved(old, *binding, pair);
            }
        }
        // Released only now, when the last state has been carried over and Moved no longer
        // compares against the old children.
        Animation2DBinding released = old;
        Animation2DBindingRelease(&released);
    }
    return bound;
}

Animation2D* Reshape(Animation2D* animation, bool expand)
{
    if (animation == nullptr) {
        ErrorReport(kPluginIdToolkit2D, kErrorInvalidArgument);
        return nullptr;
    }
    Object2D* scene = animation->scene;
    // The scene changes form first, because that may move the children that Rebind looks up.
    // Rebind then runs even if this step failed, so that the bindings follow whatever was moved.
    const bool laidOut = scene == nullptr || (expand ? Scene2DExpand(scene) : Scene2DCompact(scene)) != nullptr;
    // Bound again first: the keyframes expand over the children the objects have.
    if (!Rebind(animation) || !laidOut || !ReshapeKeyframes(animation, expand)) {
        return nullptr;
    }
    // The flag tells the form of the whole animation, so it changes only after scene, bindings and
    // keyframes have all succeeded.
    animation->flags = expand ? animation->flags | kAnimation2DExpanded : animation->flags & ~kAnimation2DExpanded;
    return animation;
}

}  // namespace

Animation2DKeyframe* Animation2DKeyframeExpand(Animation2DKeyframe* keyframe, std::int32_t childCount)
{
    if (keyframe == nullptr || childCount < 0) {
        ErrorReport(kPluginIdToolkit2D, kErrorInvalidArgument);
        return nullptr;
    }
    // The new array is complete before the old one is given up, so running out of memory leaves
    // the keyframe untouched.
    Animation2DKeyframeRecord* records = NewRecords(childCount);
    if (records == nullptr && childCount > 0) {
        return nullptr;
    }
    for (std::int32_t c = 0; c < childCount; ++c) {
        records[c] = Animation2DKeyframeRecord{};
        records[c].child = c;
    }
    // Records for children outside the range are left out. With childCount 3 and records for
    // children 2, 2 and 5, the two for child 2 merge into records[2], the one for 5 is dropped,
    // and children 0 and 1 keep default records.
    for (std::int32_t r = 0; r < keyframe->count; ++r) {
        const Animation2DKeyframeRecord& record = keyframe->records[r];
        if (record.child >= 0 && record.child < childCount) {
            MergeInto(&records[record.child], record);
        }
    }
    ReplaceRecords(keyframe, records, childCount, kAnimation2DKeyframeExpanded);
    return keyframe;
}

Animation2DKeyframe* Animation2DKeyframeCompact(Animation2DKeyframe* keyframe)
{
    if (keyframe == nullptr) {
        ErrorReport(kPluginIdToolkit2D, kErrorInvalidArgument);
        return nullptr;
    }
    // Counting first lets the array be allocated at its exact size; the second pass uses the same
    // test and keeps the records in their order.
    std::int32_t kept = 0;
    for (std::int32_t r = 0; r < keyframe->count; ++r) {
        kept += keyframe->records[r].parts != 0 ? 1 : 0;
    }
    Animation2DKeyframeRecord* records = NewRecords(kept);
    if (records == nullptr && kept > 0) {
        return nullptr;
    }
    std::int32_t at = 0;
    for (std::int32_t r = 0; r < keyframe->count; ++r) {
        if (keyframe->records[r].parts != 0) {
            records[at++] = keyframe->records[r];
        }
    }
    ReplaceRecords(keyframe, records, kept, kAnimation2DKeyframeCompact);
    return keyframe;
}

Animation2D* Animation2DExpand(Animation2D* animation)
{
    return Reshape(animation, true);
}

Animation2D* Animation2DCompact(Animation2D* animation)
{
    return Reshape(animation, false);
}

}  // namespace ox
