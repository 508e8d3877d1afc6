/*
 * Plays a tree of sub-animations over a scene of 2D objects, each with its own keyframe track,
 * binding and per-frame message lists. Animation2DAddTime moves the tracks forward in steps cut at
 * frame boundaries, so that messages are handled between frames. Animation2DUpdate then
 * interpolates the visible sub-animations, and Animation2DRender draws the scene. The module must
 * be opened before animations are created, and the scene set before sub-animations are added,
 * because each one is bound to an object found in it. While sub-animations are walked, the
 * animation's current field holds the index being visited, and -1 afterwards.
 */
#include "engine/anim2d/animation2d.h"

#include <cstring>

#include "engine/anim2d/animation2d_grow.h"
#include "engine/anim2d/animation2d_payloads.h"
#include "engine/core/error.h"
#include "engine/core/memory.h"
#include "engine/toolkit2d/object2d.h"
#include "engine/toolkit2d/record_pool.h"
#include "engine/toolkit2d/toolkit2d_ids.h"

namespace ox {

namespace {

constexpr std::int32_t kDefaultQueueSize = 64;
// Outside every shape.
constexpr float kPointerNowhere = 4294967296.0f;
// Below this, time is not worth a step.
constexpr float kSmallestStep = 0.0001f;

// Read when an animation is created, so a change affects later animations only. Animation2DOpen
// puts the default back.
std::int32_t queueSize = kDefaultQueueSize;
// Its sizes serve the track and keyframe lists too.
RecordPool animations{sizeof(Animation2D), 20, 1, nullptr};

// Copied into every new animation, so changing one animation's transitions leaves this table and
// the others alone.
const Animation2DTransition kTransitions[16] = {
    {0, 1, 0, 0}, {0, 1, 0, 0},      {0x10, 0, 0, 1}, {0, 0, 1, 0}, {0x400, 1, 0, 0}, {0, 1, 0, 0},
    {0, 0, 0, 1}, {0xA00, 0, 1, 0},  {0x20, 1, 0, 0}, {0, 0, 0, 1}, {0, 0, 0, 1},     {0x40, 0, 1, 0},
    {0, 1, 0, 0}, {0x1100, 1, 0, 0}, {0x80, 0, 0, 1}, {0, 0, 1, 0},
};

// The result is always false, so a condition followed by "&& !Refuse()" reports the error and then
// takes the failure branch.
bool Refuse()
{
    ErrorReport(kPluginIdToolkit2D, kErrorInvalidArgument);
    return false;
}

// Frees what the record owns but not the record itself, which lives in the subs array. It also
// serves half-built records, so frames.count must cover only entries that have been filled in.
void ReleaseSub(Animation2DSubAnimation* sub)
{
    Animation2DTrackRelease(&sub->track);
    Animation2DBindingRelease(&sub->binding);
    for (std::int32_t i = 0; i < sub->frames.count; ++i) {
        Animation2DFrameEntryRelease(&sub->frames.entries[i]);
    }
    MemoryFree(sub->frames.entries);
}

// One frame-length step of the reference sub-animation: the length d, the next boundary and the
// previous one.
struct Reference {
    float length;
    float next;
    float previous;
};

// Takes the first sub-animation that is not stopped and has a usable frame length. With keyframes
// at 0 and 0.5 and the track at 0.2, the result is length 0.5, next 0.5 and previous 0.2, so the
// boundary is 0.3 away.
bool FindReference(const Animation2D* animation, Reference* reference)
{
    for (std::int32_t i = 0; i < animation->subCount; ++i) {
        const Animation2DSubAnimation& sub = animation->subs[i];
        const Animation2DTrack& track = sub.track;
        if ((sub.flags & kSubAnimation2DStopped) != 0) {
            continue;
        }
        if (track.next < track.count) {
            const float currentTime = track.current >= 0 ? track.entries[track.current].time : 0.0f;
            const float nextTime = track.entries[track.next].time;
            *reference = Reference{track.current >= 0 ? nextTime - currentTime : 0.0f, nextTime, track.time};
            return true;
        }
        // On the last keyframe there is no next time, so the last interval is repeated. With
        // keyframes at 0.5 and 1.0 and the track at 1.1, length is 0.5, next 1.0 and previous 0.6:
        // the boundary is 0.4 away, at 1.5. A track with a single keyframe has no interval and is
        // passed over.
        if (track.current > 0) {
            const float currentTime = track.entries[track.current].time;
            const float length = currentTime - track.entries[track.current - 1].time;
            *reference = Reference{length, currentTime, track.time - length};
            return true;
        }
    }
    return false;
}

// Gives each visible sub-animation its pending frame messages first and then the time chunk.
// Hidden ones lose their active flag and get no time, but keep a pending frame change until they
// are visible again.
Animation2D* VisitActive(Animation2D* animation, float chunk)
{
    for (std::int32_t i = 0; i < animation->subCount; ++i) {
        Animation2DSubAnimation* sub = &animation->subs[i];
        Object2D* object = Animation2DSubAnimationObject(animation, i);
        if (object == nullptr || !Object2DIsVisible(object)) {
            sub->flags &= ~kSubAnimation2DActive;
            continue;
        }
        sub->flags |= kSubAnimation2DActive;
        animation->current = i;
        const std::int32_t k = sub->track.current;
        if ((sub->flags & kSubAnimation2DFrameChanged) != 0) {
            // Cleared before the messages run, so a frame change made by a handler survives until
            // the next visit.
            sub->flags &= ~kSubAnimation2DFrameChanged;
            if (k >= 0 && k < sub->frames.count && sub->frames.entries[k].messageList >= 0) {
                Animation2DPostMessageList(animation, sub->frames.entries[k].messageList);
            }
            Animation2DProcessMessages(animation);
            Animation2DUpdatePointer(animation, animation->pointer[0], animation->pointer[1]);
            // Handling may have moved the arrays: take the record again.
            sub = &animation->subs[i];
        }
        // Visibility and the stopped flag are tested here, after the handlers, because a message
        // may have hidden the object or stopped the track.
        if (Object2DIsVisible(object) && (sub->flags & kSubAnimation2DStopped) == 0) {
            if (Animation2DTrackAddTime(&sub->track, &sub->binding, chunk) == nullptr) {
                animation->current = -1;
                return nullptr;
            }
            const std::int32_t k2 = sub->track.current;
            // Messages of a newly reached frame are only queued here; Animation2DAddTime processes
            // them after the step if it crossed a boundary. Comparing with the earlier keyframe
            // keeps a list from being posted again while the frame stays the same.
            if (k2 != k && k2 >= 0 && k2 < sub->frames.count && sub->frames.entries[k2].messageList >= 0) {
                Animation2DPostMessageList(animation, sub->frames.entries[k2].messageList);
            }
        }
    }
    animation->current = -1;
    return animation;
}

// The walk ends with null as soon as the callback returns anything but the animation. With
// activeOnly, the active flags are also brought up to date from the objects' visibility.
Animation2D* ForSubAnimations(Animation2D* animation, Animation2DSubAnimationCallback callback, void* data,
                              bool activeOnly)
{
    if ((animation == nullptr || callback == nullptr) && !Refuse()) {
        return nullptr;
    }
    for (std::int32_t i = 0; i < animation->subCount; ++i) {
        Animation2DSubAnimation* sub = &animation->subs[i];
        if (activeOnly) {
            Object2D* object = Animation2DSubAnimationObject(animation, i);
            if (object == nullptr || !Object2DIsVisible(object)) {
                sub->flags &= ~kSubAnimation2DActive;
                continue;
            }
            sub->flags |= kSubAnimation2DActive;
        }
        animation->current = i;
        if (callback(animation, &sub->track, &sub->binding, data) != animation) {
            animation->current = -1;
            return nullptr;
        }
    }
    animation->current = -1;
    return animation;
}

// Adapts the track interpolation to the callback convention: a failure becomes null, which ends
// the walk.
Animation2D* InterpolateOne(Animation2D* animation, Animation2DTrack* track, Animation2DBinding* binding, void*)
{
    return Animation2DTrackInterpolate(track, binding) != nullptr ? animation : nullptr;
}

}  // namespace

int Animation2DOpen()
{
    // Closing first lets a repeated open start afresh. On the first call nothing has been opened
    // yet, so the close path has to cope with that.
    Animation2DClose();
    queueSize = kDefaultQueueSize;
    if (!RecordPoolOpen(&animations) ||
        !Animation2DTrackModuleOpen(animations.entriesPerBlock, animations.blocksToReserve)) {
        Animation2DClose();
        return 0;
    }
    return 1;
}

// The track module closes before the pool, the reverse of the order in Animation2DOpen.
void Animation2DClose()
{
    Animation2DTrackSetOverflowCallback(nullptr);
    Animation2DResetMessagePayloads();
    Animation2DTrackModuleClose();
    RecordPoolClose(&animations);
}

// The track module receives these sizes only in Animation2DOpen, so set them before opening.
std::int32_t Animation2DSetFreeListParams(std::int32_t entriesPerBlock, std::int32_t blocksToReserve)
{
    return RecordPoolSetParams(&animations, entriesPerBlock, blocksToReserve);
}

std::int32_t Animation2DSetMessageQueueSize(std::int32_t count)
{
    if (count <= 0) {
        return Refuse() ? 1 : 0;
    }
    queueSize = count;
    return 1;
}

Animation2D* Animation2DCreate()
{
    auto* animation = static_cast<Animation2D*>(RecordPoolAlloc(&animations));
    if (animation == nullptr) {
        return nullptr;
    }
    auto* buffer = static_cast<Animation2DMessage*>(
        MemoryAlloc(static_cast<std::size_t>(queueSize) * sizeof(Animation2DMessage), kHintToolkit2DRecord));
    if (buffer == nullptr) {
        // The record goes back to the pool, so a failed creation leaves nothing allocated.
        RecordPoolFree(&animations, animation);
        ErrorReport(kPluginIdToolkit2D, kErrorOutOfMemory);
        return nullptr;
    }
    // Pool memory is cleared so that every list starts empty and the scene null; the fields set
    // below are those whose starting value is not zero.
    std::memset(animation, 0, sizeof(Animation2D));
    animation->queue = Animation2DMessageQueue{buffer, 0, 0, queueSize};
    animation->handler = &Animation2DDefaultMessageHandler;
    animation->pointer[0] = kPointerNowhere;
    animation->pointer[1] = kPointerNowhere;
    animation->current = -1;
    std::memcpy(animation->transitions, kTransitions, sizeof(kTransitions));
    return animation;
}

// The animation owns its scene, which is destroyed with it. The contents of each sub-animation are
// released before the array that holds them.
void Animation2DDestroy(Animation2D* animation)
{
    if (animation == nullptr) {
        return;
    }
    for (std::int32_t i = 0; i < animation->subCount; ++i) {
        ReleaseSub(&animation->subs[i]);
    }
    MemoryFree(animation->subs);
    MemoryFree(animation->labels);
    MemoryFree(animation->buttons);
    MemoryFree(animation->messages);
    MemoryFree(animation->listStarts);
    MemoryFree(animation->strings);
    MemoryFree(animation->queue.buffer);
    if (animation->scene != nullptr) {
        Object2DDestroy(animation->scene);
    }
    RecordPoolFree(&animations, animation);
}

Object2D* Animation2DGetScene(const Animation2D* animation)
{
    return animation != nullptr ? animation->scene : nullptr;
}

// Takes ownership of the new scene and destroys the old one, unless both are the same object.
// Existing bindings are not rebuilt for the new scene.
Animation2D* Animation2DSetScene(Animation2D* animation, Object2D* scene)
{
    if (animation == nullptr && !Refuse()) {
        return nullptr;
    }
    if (animation->scene != nullptr && animation->scene != scene) {
        Object2DDestroy(animation->scene);
    }
    animation->scene = scene;
    return animation;
}

// The pointer leads to the animation's own four floats, so writing through it changes the box.
float* Animation2DGetBoundingBox(Animation2D* animation)
{
    return animation != nullptr ? animation->box : nullptr;
}

Animation2D* Animation2DSetBoundingBox(Animation2D* animation, float x, float y, float width, float height)
{
    if (animation == nullptr && !Refuse()) {
        return nullptr;
    }
    animation->box[0] = x;
    animation->box[1] = y;
    animation->box[2] = width;
    animation->box[3] = height;
    return animation;
}

// The pointer leads into an array that adding a sub-animation may move, so do not keep it across
// such a call.
Animation2DSubAnimation* Animation2DGetSubAnimation(Animation2D* animation, std::int32_t index)
{
    if ((animation == nullptr || index < 0 || index >= animation->subCount) && !Refuse()) {
        return nullptr;
    }
    return &animation->subs[index];
}

// Index 0 stands for the scene itself. For a higher index the parents are collected upwards and
// then followed downwards: if 5 has parent 2 and 2 has parent 0, the path is 5, 2, and the walk
// takes 2's child number in the scene, then 5's child number in that object.
Object2D* Animation2DSubAnimationObject(const Animation2D* animation, std::int32_t index)
{
    // Parents come before their children, so the walk up ends within the sub-animation count.
    std::int32_t path[64];
    std::int32_t depth = 0;
    while (index > 0 && index < animation->subCount && depth < 64) {
        path[depth++] = index;
        const std::int32_t parent = animation->subs[index].parent;
        // Each step must go to a smaller index, which rules out cycles.
        if (parent >= index) {
            return nullptr;
        }
        index = parent;
    }
    if (index > 0 || depth == 64) {
        return nullptr;
    }
    Object2D* object = animation->scene;
    while (depth > 0 && object != nullptr) {
        const std::int32_t child = animation->subs[path[--depth]].child;
        if (child < 0 || child >= Object2DGetChildCount(object)) {
            return nullptr;
        }
        object = Object2DGetChild(object, child);
    }
    return object;
}

Animation2D* Animation2DAddSubAnimation(Animation2D* animation, std::int32_t parent, std::int32_t child,
                                        const Animation2DTrack* track, const Animation2DFrameEntry* entries,
                                        std::int32_t entryCount, std::int32_t* index)
{
    if ((animation == nullptr || track == nullptr || entryCount < 0 || (entryCount > 0 && entries == nullptr)) &&
        !Refuse()) {
        return nullptr;
    }
    if (!Animation2DGrow(&animation->subs, &animation->subCapacity, animation->subCount + 1)) {
        return nullptr;
    }
    const std::int32_t at = animation->subCount;
    Animation2DSubAnimation* sub = &animation->subs[at];
    std::memset(sub, 0, sizeof(*sub));
    // Marked as changed so that the first visit posts the messages of the starting frame.
    sub->flags = kSubAnimation2DFrameChanged;
    sub->parent = parent;
    sub->child = child;
    Animation2DTrackInitialize(&sub->track);
    // The count goes up before the lookup because Animation2DSubAnimationObject accepts only
    // indexes below it. The failure branch takes it down again.
    animation->subCount += 1;
    Object2D* object = Animation2DSubAnimationObject(animation, at);
    bool made = object != nullptr && Animation2DBindingInitialize(&sub->binding, object) != nullptr &&
                Animation2DTrackCopy(&sub->track, track) != nullptr &&
                Animation2DGrow(&sub->frames.entries, &sub->frames.capacity, entryCount);
    for (std::int32_t i = 0; made && i < entryCount; ++i) {
        Animation2DFrameEntry* entry = &sub->frames.entries[i];
        *entry = Animation2DFrameEntry{entries[i].label, entries[i].word, nullptr, 0, 0, entries[i].messageList};
        // Raised entry by entry, so that a failure releases only the entries already started.
        // Buttons are added one at a time, giving the new entry a list of its own instead of the
        // caller's.
        sub->frames.count = i + 1;
        for (std::int32_t b = 0; made && b < entries[i].buttonCount; ++b) {
            made = Animation2DFrameEntryAddButton(entry, entries[i].buttons[b], nullptr) != nullptr;
        }
    }
    if (!made) {
        ReleaseSub(sub);
        animation->subCount -= 1;
        if (object == nullptr) {
            ErrorReport(kPluginIdToolkit2D, kErrorToolkit2DIndexOutOfRange);
        }
        return nullptr;
    }
    if (index != nullptr) {
        *index = at;
    }
    return animation;
}

// Rewinds a track that has reached its end, then rewinds and hides all its descendants, whatever
// their own time or stopped flag. The recursion ends because children have higher indexes than
// their parent.
void Animation2DApplyEndRule(Animation2D* animation, std::int32_t index, bool forced)
{
    Animation2DSubAnimation* sub = &animation->subs[index];
    if (!forced && ((sub->flags & kSubAnimation2DStopped) != 0 || sub->track.count == 0 ||
                    sub->track.time < Animation2DTrackGetEndTime(&sub->track))) {
        return;
    }
    if (sub->track.count > 0) {
        Animation2DTrackGoToKeyframe(&sub->track, &sub->binding, 0);
    }
    sub->flags |= kSubAnimation2DFrameChanged;
    for (std::int32_t later = index + 1; later < animation->subCount; ++later) {
        if (animation->subs[later].parent == index) {
            Animation2DApplyEndRule(animation, later, true);
            Object2D* object = Animation2DSubAnimationObject(animation, later);
            if (object != nullptr) {
                Object2DSetVisible(object, 0);
            }
        }
    }
}

// With a frame length of 0.5, a boundary 0.3 away and dt 1.0, the steps are 0.3, 0.5 and 0.2. The
// frame length is read once and used for all later boundaries of the call. If a step fails, the
// earlier ones stay applied.
Animation2D* Animation2DAddTime(Animation2D* animation, float dt)
{
    if (animation == nullptr && !Refuse()) {
        return nullptr;
    }
    Reference reference;
    // Keyframes filed out of time order give no forward length: nothing would ever reach the boundary.
    if (!FindReference(animation, &reference) || !(reference.length > 0.0f) || !(dt > kSmallestStep)) {
        return animation;
    }
    float next = reference.next;
    float previous = reference.previous;
    for (std::int32_t boundaries = 0; dt > kSmallestStep;) {
        float chunk = dt;
        const bool crossed = dt > next - previous;
        if (crossed) {
            chunk = next - previous;
            dt -= chunk;
            previous = next;
            next += reference.length;
        } else {
            dt = 0.0f;
        }
        if (VisitActive(animation, chunk) == nullptr) {
            return nullptr;
        }
        if (crossed) {
            // Messages queued by the step run before the next one, so a handler can stop or
            // redirect a track at the boundary. The pointer is then tested again at its last
            // position, as the shapes under it may have changed.
            Animation2DProcessMessages(animation);
            Animation2DUpdatePointer(animation, animation->pointer[0], animation->pointer[1]);
            // A long dt over short frames would loop for ages; what is past the cap is dropped.
            if (++boundaries == kAnimation2DMostBoundariesPerCall) {
                dt = 0.0f;
            }
        }
        // End rules run after each step, not once per call, so a short track can loop several
        // times within one long dt.
        for (std::int32_t i = 0; i < animation->subCount; ++i) {
            Animation2DApplyEndRule(animation, i, false);
        }
    }
    return animation;
}

Animation2D* Animation2DUpdate(Animation2D* animation)
{
    return ForSubAnimations(animation, &InterpolateOne, nullptr, true);
}

Animation2D* Animation2DRender(Animation2D* animation)
{
    if (animation == nullptr && !Refuse()) {
        return nullptr;
    }
    // Having no scene counts as success with nothing to draw.
    if (animation->scene == nullptr) {
        return animation;
    }
    return Object2DRender(animation->scene) != nullptr ? animation : nullptr;
}

// Hidden sub-animations are visited too, and the active flags stay as they are.
Animation2D* Animation2DForAllSubAnimations(Animation2D* animation, Animation2DSubAnimationCallback callback,
                                            void* data)
{
    return ForSubAnimations(animation, callback, data, false);
}

Animation2D* Animation2DForActiveSubAnimations(Animation2D* animation, Animation2DSubAnimationCallback callback,
                                               void* data)
{
    return ForSubAnimations(animation, callback, data, true);
}

}  // namespace ox
