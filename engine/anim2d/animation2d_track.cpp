/*
 * Plays keyframed changes onto the children of a 2D object in two stages. Moving a track in time
 * copies the records of the keyframes it crosses into per-child states held by a binding and marks
 * those parts pending. Animation2DTrackInterpolate then writes the states to the objects or blends
 * from them toward the next keyframe, so objects change only in that second stage. A track owns
 * its keyframes and keeps its place as current, next and last indexes, while a binding borrows the
 * objects it drives. Tracks and keyframes come from two pools, which Animation2DTrackModuleOpen
 * must set up before either is created.
 */
#include "engine/anim2d/animation2d_track.h"

#include "engine/anim2d/animation2d_grow.h"

#include <cstring>
#include <initializer_list>

#include "engine/core/error.h"
#include "engine/core/memory.h"
#include "engine/toolkit2d/object2d.h"
#include "engine/toolkit2d/record_pool.h"
#include "engine/toolkit2d/toolkit2d_ids.h"

namespace ox {

namespace {

// One callback serves all tracks, which is why it receives the track and the binding as arguments.
Animation2DTrackOverflowCallback overflowCallback = nullptr;
RecordPool keyframes{sizeof(Animation2DKeyframe), 0, 0, nullptr};
RecordPool tracks{sizeof(Animation2DTrack), 0, 0, nullptr};

// Applied wherever an offset reaches an object, so blended and unblended writes agree: a record
// offset of 0.5 becomes 127.5. Multipliers are written unscaled.
constexpr float kOffsetScale = 255.0f;

// The constant false result lets callers put the report inside their condition: in "bad &&
// !Refuse()" the error is raised only when the check fails, and the branch is then taken.
bool Refuse()
{
    ErrorReport(kPluginIdToolkit2D, kErrorInvalidArgument);
    return false;
}

// Returns null for a missing binding or an index outside it. Load and Animation2DTrackInterpolate
// rely on this to skip records that name no bound child.
Animation2DObjectState* StateOf(Animation2DBinding* binding, std::int32_t child)
{
    if (binding == nullptr || child < 0 || child >= binding->count) {
        return nullptr;
    }
    return &binding->states[child];
}

// Overwrites only the parts each record carries, so keyframes crossed in one move add up: if one
// sets the matrix and the next sets the offset, both are pending afterwards. A null binding makes
// every record skip, which lets a track move without objects.
void Load(Animation2DBinding* binding, const Animation2DKeyframe* keyframe)
{
    for (std::int32_t r = 0; r < keyframe->count; ++r) {
        const Animation2DKeyframeRecord& record = keyframe->records[r];
        Animation2DObjectState* state = StateOf(binding, record.child);
        if (state == nullptr) {
            continue;
        }
        if ((record.parts & kAnimation2DPartMatrix) != 0) {
            state->matrix = record.matrix;
            state->matrixPending = 1;
        }
        if ((record.parts & kAnimation2DPartOffset) != 0) {
            state->offset = record.offset;
            state->offsetPending = 1;
        }
        if ((record.parts & kAnimation2DPartMultiplier) != 0) {
            state->multiplier = record.multiplier;
            state->multiplierPending = 1;
        }
        if ((record.parts & kAnimation2DPartVisibility) != 0) {
            state->visible = record.visible;
            state->depth = record.depth;
            state->visibilityPending = 1;
        }
        if ((record.parts & kAnimation2DPartPair) != 0) {
            for (std::int32_t i = 0; i < 2; ++i) {
                const std::int32_t c = record.pair[i];
                // The first two pair values are child indexes, and one out of range gives a null
                // object. The last two are copied unchanged.
                state->pairObjects[i] = c >= 0 && c < binding->count ? binding->children[c] : nullptr;
                state->pairWords[i] = record.pair[2 + i];
            }
            state->pairPending = 1;
        }
        // Animation2DTrackInterpolate tests this summary flag before it looks at a state, so a
        // part flag set without it would not be written.
        state->pending = 1;
    }
}

// Returns -1 for an empty track. The strict comparison keeps the first of equal times: times 0, 1,
// 1 give index 1.
std::int32_t LastEntry(const Animation2DTrack* track)
{
    std::int32_t last = track->count > 0 ? 0 : -1;
    for (std::int32_t i = 1; i < track->count; ++i) {
        if (track->entries[i].time > track->entries[last].time) {
            last = i;
        }
    }
    return last;
}

// The overflow is in the caller's units, before speed is applied, so a callback can pass it back
// to Animation2DTrackAddTime as the unused part of the chunk.
void Overflow(Animation2DTrack* track, Animation2DBinding* binding, bool overflowed, float overflow)
{
    if (overflowed && overflowCallback != nullptr) {
        overflowCallback(track, binding, overflow);
    }
}

Brush2DColour Blend(const Brush2DColour& from, const Brush2DColour& to, float t)
{
    return Brush2DColour{from.r + t * (to.r - from.r), from.g + t * (to.g - from.g), from.b + t * (to.b - from.b),
                         from.a + t * (to.a - from.a)};
}

Brush2DColour Scaled(const Brush2DColour& c, float scale)
{
    return Brush2DColour{c.r * scale, c.g * scale, c.b * scale, c.a * scale};
}

Vector3 BlendRow(const Vector3& from, const Vector3& to, float t)
{
    return Vector3{from.x + t * (to.x - from.x), from.y + t * (to.y - from.y), from.z + t * (to.z - from.z)};
}

// Every frame between two keyframes blends from the work state toward the record; clearing a part's
// pending flag only keeps the write of the work states from putting the unblended value back.
void BlendRecord(const Animation2DKeyframeRecord& record, Animation2DObjectState* state, float t)
{
    Object2D* object = state->object;
    if ((record.parts & kAnimation2DPartMatrix) != 0) {
        object->local.right = BlendRow(state->matrix.right, record.matrix.right, t);
        object->local.up = BlendRow(state->matrix.up, record.matrix.up, t);
        object->local.pos = BlendRow(state->matrix.pos, record.matrix.pos, t);
        // Rows blended one by one lose their unit length: halfway between (1, 0) and (0, 1) lies
        // (0.5, 0.5), about 0.71 long. The result can therefore claim to be neither orthonormal
        // nor identity.
        object->local.flags &= ~(kMatrixFlagOrthonormal | kMatrixFlagIdentity);
        object->flags |= kObject2DMatrixChanged;
        state->matrixPending = 0;
    }
    // The state keeps its unblended value, so the next frame starts from the same point and
    // rounding does not build up.
    if ((record.parts & kAnimation2DPartOffset) != 0) {
        object->offset = Scaled(Blend(state->offset, record.offset, t), kOffsetScale);
        object->flags |= kObject2DColourChanged;
        state->offsetPending = 0;
    }
    if ((record.parts & kAnimation2DPartMultiplier) != 0) {
        object->multiplier = Blend(state->multiplier, record.multiplier, t);
        object->flags |= kObject2DColourChanged;
        state->multiplierPending = 0;
    }
    if ((record.parts & kAnimation2DPartPair) != 0) {
        state->pairPending = 0;
    }
}

// Writes the loaded parts that no blend has taken over, then clears all flags so each loaded value
// is written once. Visibility and depth are not blended, so they take effect here as the keyframe
// gave them.
void WritePending(Animation2DBinding* binding, Animation2DObjectState* state)
{
    Object2D* object = state->object;
    if (state->matrixPending != 0) {
        object->local = state->matrix;
        object->flags |= kObject2DMatrixChanged;
    }
    if (state->offsetPending != 0) {
        object->offset = Scaled(state->offset, kOffsetScale);
        object->flags |= kObject2DColourChanged;
    }
    if (state->multiplierPending != 0) {
        object->multiplier = state->multiplier;
        object->flags |= kObject2DColourChanged;
    }
    if (state->visibilityPending != 0) {
        // The scene is marked unsorted only on a real change of depth, which spares it a sort when
        // a keyframe repeats the old value.
        if (state->depth != object->depth) {
            object->depth = state->depth;
            Scene2DSetUnsorted(binding->object);
        }
        // Only the value 1 shows the object; any other value hides it.
        Object2DSetVisible(object, state->visible == 1 ? 1 : 0);
    }
    state->pending = 0;
    state->matrixPending = 0;
    state->offsetPending = 0;
    state->multiplierPending = 0;
    state->visibilityPending = 0;
    state->pairPending = 0;
}

}  // namespace

// Overwrites the track without freeing anything, so a track that already holds keyframes must go
// through Animation2DTrackRelease instead.
Animation2DTrack* Animation2DTrackInitialize(Animation2DTrack* track)
{
    if (track == nullptr) {
        Refuse();
        return nullptr;
    }
    *track = Animation2DTrack{nullptr, 0, 0, 1.0f, 0.0f, kAnimation2DTrackEditable, -1, 0, -1};
    return track;
}

Animation2DTrack* Animation2DTrackCreate()
{
    auto* track = static_cast<Animation2DTrack*>(RecordPoolAlloc(&tracks));
    return track != nullptr ? Animation2DTrackInitialize(track) : nullptr;
}

// For tracks from Animation2DTrackCreate only, since the memory goes back to the pool. A track
// stored elsewhere is emptied with Animation2DTrackRelease.
void Animation2DTrackDestroy(Animation2DTrack* track)
{
    if (track != nullptr) {
        Animation2DTrackRelease(track);
        RecordPoolFree(&tracks, track);
    }
}

// Destroys the keyframes along with the entries, so pointers obtained from
// Animation2DTrackGetKeyframe end here. The track is left empty and usable, with speed and flags
// back at their defaults.
void Animation2DTrackRelease(Animation2DTrack* track)
{
    if (track == nullptr) {
        return;
    }
    for (std::int32_t i = 0; i < track->count; ++i) {
        Animation2DKeyframeDestroy(track->entries[i].keyframe);
    }
    MemoryFree(track->entries);
    Animation2DTrackInitialize(track);
}

// On success the track takes ownership of the keyframe, so the same keyframe must not be added
// twice or to two tracks, as it would be destroyed twice. On failure the caller still owns it.
// Entries are not sorted and stepping follows their order, so add keyframes by ascending time.
Animation2DTrack* Animation2DTrackAddKeyframe(Animation2DTrack* track, Animation2DKeyframe* keyframe, float time)
{
    if ((track == nullptr || keyframe == nullptr) && !Refuse()) {
        return nullptr;
    }
    if (!Animation2DGrow(&track->entries, &track->capacity, track->count + 1)) {
        return nullptr;
    }
    // Counted only after the array has grown, so a failed call leaves the count as it was. If the
    // track had run past its last keyframe, next equals the old count and now names the new entry.
    const std::int32_t added = track->count++;
    track->entries[added] = Animation2DKeyframeEntry{time, keyframe};
    if (track->current < 0 && track->next == added) {
        track->next = 0;
    }
    // The first of the latest keyframes, as a scan from the start finds it, without scanning again.
    if (track->last < 0 || time > track->entries[track->last].time) {
        track->last = added;
    }
    return track;
}

std::int32_t Animation2DTrackGetKeyframeCount(const Animation2DTrack* track)
{
    return track != nullptr ? track->count : 0;
}

// The keyframe stays owned by the track. Unlike the count and position getters, which return a
// default for a null track, this one also reports an error.
Animation2DKeyframe* Animation2DTrackGetKeyframe(const Animation2DTrack* track, std::int32_t index)
{
    if (track == nullptr || index < 0 || index >= track->count) {
        Refuse();
        return nullptr;
    }
    return track->entries[index].keyframe;
}

float Animation2DTrackGetKeyframeTime(const Animation2DTrack* track, std::int32_t index)
{
    if (track == nullptr || index < 0 || index >= track->count) {
        Refuse();
        return 0.0f;
    }
    return track->entries[index].time;
}

std::int32_t Animation2DTrackGetCurrentIndex(const Animation2DTrack* track)
{
    return track != nullptr ? track->current : -1;
}

std::int32_t Animation2DTrackGetNextIndex(const Animation2DTrack* track)
{
    return track != nullptr ? track->next : 0;
}

float Animation2DTrackGetTime(const Animation2DTrack* track)
{
    return track != nullptr ? track->time : 0.0f;
}

// An empty track ends at 0, so Animation2DTrackSetTime clamps any time to 0 there.
float Animation2DTrackGetEndTime(const Animation2DTrack* track)
{
    return track != nullptr && track->last >= 0 ? track->entries[track->last].time : 0.0f;
}

Animation2DTrack* Animation2DTrackSetInterpolate(Animation2DTrack* track, std::int32_t on)
{
    if (track == nullptr && !Refuse()) {
        return nullptr;
    }
    track->flags = on != 0 ? track->flags | kAnimation2DTrackInterpolate : track->flags & ~kAnimation2DTrackInterpolate;
    return track;
}

std::int32_t Animation2DTrackGetInterpolate(const Animation2DTrack* track)
{
    return track != nullptr && (track->flags & kAnimation2DTrackInterpolate) != 0 ? 1 : 0;
}

Animation2DTrack* Animation2DTrackSetSpeed(Animation2DTrack* track, float speed)
{
    if (track == nullptr && !Refuse()) {
        return nullptr;
    }
    track->speed = speed;
    return track;
}

float Animation2DTrackGetSpeed(const Animation2DTrack* track)
{
    return track != nullptr ? track->speed : 0.0f;
}

// Returns the previous callback so that a caller can restore it or pass calls on to it.
Animation2DTrackOverflowCallback Animation2DTrackSetOverflowCallback(Animation2DTrackOverflowCallback callback)
{
    const Animation2DTrackOverflowCallback previous = overflowCallback;
    overflowCallback = callback;
    return previous;
}

Animation2DTrackOverflowCallback Animation2DTrackGetOverflowCallback()
{
    return overflowCallback;
}

// Speed scales the chunk: at time 1 with speed 2, a chunk of 0.5 leads to time 2. A negative speed
// plays backwards.
Animation2DTrack* Animation2DTrackAddTime(Animation2DTrack* track, Animation2DBinding* binding, float chunk)
{
    if (track == nullptr && !Refuse()) {
        return nullptr;
    }
    return Animation2DTrackSetTime(track, binding, chunk * track->speed + track->time);
}

// Clamps the time to the track's range, then steps over each keyframe in between so that none of
// their records is missed. Asking for the time the track already has does nothing: no keyframe is
// loaded and no callback runs.
Animation2DTrack* Animation2DTrackSetTime(Animation2DTrack* track, Animation2DBinding* binding, float time)
{
    if (track == nullptr && !Refuse()) {
        return nullptr;
    }
    if (time == track->time) {
        return track;
    }
    const std::int32_t direction = time > track->time ? 1 : -1;
    bool overflowed = false;
    float overflow = 0.0f;
    const float end = Animation2DTrackGetEndTime(track);
    // Dividing by the speed turns track time back into chunk units. With end 3, speed 2 and time
    // 2, a chunk of 1 asks for time 4; the excess of 1 is reported as 0.5.
    if (time < 0.0f) {
        overflow = time / track->speed;
        overflowed = true;
        time = 0.0f;
    } else if (time > end) {
        overflow = (time - end) / track->speed;
        overflowed = true;
        time = end;
    }
    // Each step moves the current entry one place, so the walk ends within the keyframe count.
    for (std::int32_t steps = 0; steps <= track->count; ++steps) {
        // A keyframe exactly at the new time counts as reached in both directions. With keyframes
        // at 0, 1 and 2 and the first current, moving to 1.5 takes one step: 1 is passed and 2 is
        // still ahead.
        const bool ahead = track->next < track->count && track->entries[track->next].time <= time;
        const bool behind = track->current >= 0 && track->entries[track->current].time > time;
        if (!ahead && !behind) {
            break;
        }
        Animation2DTrackStep(track, binding, direction);
    }
    // Stepping leaves the time at the last keyframe crossed, so the requested time is set
    // afterwards. The callback runs last, so it may rewind or move the track without its changes
    // being overwritten.
    track->time = time;
    Overflow(track, binding, overflowed, overflow);
    return track;
}

// Moves n keyframes forward, or back if n is negative, and stops early at either end. The time
// becomes that of the last keyframe loaded; with n of 0 nothing changes.
Animation2DTrack* Animation2DTrackStep(Animation2DTrack* track, Animation2DBinding* binding, std::int32_t n)
{
    if (track == nullptr && !Refuse()) {
        return nullptr;
    }
    for (; n > 0 && track->next < track->count; --n) {
        const Animation2DKeyframeEntry& entry = track->entries[track->next];
        track->time = entry.time;
        Load(binding, entry.keyframe);
        track->current = track->next;
        // Past the last keyframe, next becomes the count, which is how the other methods recognise
        // that nothing follows.
        track->next = track->current == track->last ? track->count : track->current + 1;
    }
    // Going back loads the keyframe being left, not the one before it. Stepping back from keyframe
    // 0 gives current -1 and next 0, the position before the start.
    for (; n < 0 && track->current >= 0; ++n) {
        const Animation2DKeyframeEntry& entry = track->entries[track->current];
        track->time = entry.time;
        Load(binding, entry.keyframe);
        track->next = track->current;
        track->current -= 1;
    }
    return track;
}

// Loads keyframe 0 without making it current, so the first step forward loads it again. Objects
// show the values only after Animation2DTrackInterpolate.
Animation2DTrack* Animation2DTrackRewind(Animation2DTrack* track, Animation2DBinding* binding)
{
    if (track == nullptr && !Refuse()) {
        return nullptr;
    }
    track->time = 0.0f;
    track->current = -1;
    track->next = track->count > 0 ? 0 : track->count;
    track->last = LastEntry(track);
    if (track->count > 0) {
        Load(binding, track->entries[0].keyframe);
    }
    return track;
}

Animation2DTrack* Animation2DTrackGoToKeyframe(Animation2DTrack* track, Animation2DBinding* binding, std::int32_t index)
{
    if ((track == nullptr || index < 0 || index >= track->count) && !Refuse()) {
        return nullptr;
    }
    // An earlier keyframe is reached by replaying from the start, because each one may hold only
    // some parts and the rest must come from those before it. From current 4 to index 2, this
    // rewinds, steps to 0 and then steps twice more.
    if (index < track->current) {
        Animation2DTrackRewind(track, binding);
        Animation2DTrackStep(track, binding, 1);
    }
    // Without a current keyframe the first step reaches keyframe 0, so keyframe i is i + 1 steps away.
    return Animation2DTrackStep(track, binding, index - track->current);
}

// Call it after moving the track, once per frame. Blending comes first because it clears the
// pending flags of the parts it wrote; the pass below then writes only what is left.
Animation2DTrack* Animation2DTrackInterpolate(Animation2DTrack* track, Animation2DBinding* binding)
{
    if ((track == nullptr || binding == nullptr) && !Refuse()) {
        return nullptr;
    }
    const bool hasNext = track->next < track->count;
    const std::int32_t target = hasNext ? track->next : track->last;
    // Only an empty track has neither a next nor a last keyframe.
    if (target < 0) {
        ErrorReport(kPluginIdToolkit2D, kErrorToolkit2DIndexOutOfRange);
        return nullptr;
    }
    // Zero means no blend, as when interpolation is off, no keyframe is current or none follows.
    // Otherwise it is the share of the span already passed: between times 1 and 3, time 1.5 gives
    // 0.25.
    float t = 0.0f;
    if ((track->flags & kAnimation2DTrackInterpolate) != 0 && track->current >= 0 && hasNext) {
        const float span = track->entries[track->next].time - track->entries[track->current].time;
        // Keyframes of equal time have no span to blend across.
        t = span != 0.0f ? (track->time - track->entries[track->current].time) / span : 0.0f;
    }
    if (t > 0.0f && t < 1.0f) {
        const Animation2DKeyframe* keyframe = track->entries[target].keyframe;
        for (std::int32_t r = 0; r < keyframe->count; ++r) {
            Animation2DObjectState* state = StateOf(binding, keyframe->records[r].child);
            if (state != nullptr) {
                BlendRecord(keyframe->records[r], state, t);
            }
        }
    }
    for (std::int32_t i = 0; i < binding->count; ++i) {
        if (binding->states[i].pending != 0) {
            WritePending(binding, &binding->states[i]);
        }
    }
    return track;
}

// Must succeed before tracks or keyframes are created. If one pool fails to open, both are closed,
// so the module is never left half open.
bool Animation2DTrackModuleOpen(std::int32_t entriesPerBlock, std::int32_t blocksToReserve)
{
    for (RecordPool* pool : {&keyframes, &tracks}) {
        pool->entriesPerBlock = entriesPerBlock;
        pool->blocksToReserve = blocksToReserve;
        if (!RecordPoolOpen(pool)) {
            Animation2DTrackModuleClose();
            return false;
        }
    }
    return true;
}

// Closes the pools without visiting their contents. Entry and record arrays are allocated outside
// the pools, so tracks and loose keyframes should be destroyed first.
void Animation2DTrackModuleClose()
{
    RecordPoolClose(&keyframes);
    RecordPoolClose(&tracks);
}

Animation2DKeyframe* Animation2DKeyframeCreate(std::int32_t id)
{
    auto* keyframe = static_cast<Animation2DKeyframe*>(RecordPoolAlloc(&keyframes));
    if (keyframe == nullptr) {
        return nullptr;
    }
    *keyframe = Animation2DKeyframe{id, 0, nullptr, kAnimation2DKeyframeCompact};
    return keyframe;
}

// Copies the record, so the caller keeps its own. The array grows by one record per call, and any
// call may move it, which ends pointers into it.
Animation2DKeyframe* Animation2DKeyframeAddRecord(Animation2DKeyframe* keyframe,
                                                  const Animation2DKeyframeRecord* record)
{
    if ((keyframe == nullptr || record == nullptr) && !Refuse()) {
        return nullptr;
    }
    void* grown = MemoryRealloc(keyframe->records,
                                static_cast<std::size_t>(keyframe->count + 1) * sizeof(Animation2DKeyframeRecord),
                                kHintToolkit2DGrow);
    // The result is checked before it replaces the old pointer, so on failure the keyframe keeps
    // the records it had.
    if (grown == nullptr) {
        ErrorReport(kPluginIdToolkit2D, kErrorOutOfMemory);
        return nullptr;
    }
    keyframe->records = static_cast<Animation2DKeyframeRecord*>(grown);
    keyframe->records[keyframe->count++] = *record;
    return keyframe;
}

// For keyframes that no track owns; those added to a track are destroyed by its release.
void Animation2DKeyframeDestroy(Animation2DKeyframe* keyframe)
{
    if (keyframe != nullptr) {
        MemoryFree(keyframe->records);
        RecordPoolFree(&keyframes, keyframe);
    }
}

// Takes a snapshot of the object's children in their current order, and record indexes refer to
// that order. Children added, removed or reordered later are not noticed, so the binding must then
// be built again.
Animation2DBinding* Animation2DBindingInitialize(Animation2DBinding* binding, Object2D* object)
{
    if ((binding == nullptr || object == nullptr) && !Refuse()) {
        return nullptr;
    }
    *binding = Animation2DBinding{object, nullptr, nullptr, 0};
    const std::int32_t count = Object2DGetChildCount(object);
    // An object without children gives a valid empty binding, on which every record is skipped.
    if (count <= 0) {
        return binding;
    }
    binding->children = static_cast<Object2D**>(MemoryAlloc(count * sizeof(Object2D*), kHintToolkit2DRecord));
    binding->states =
        static_cast<Animation2DObjectState*>(MemoryAlloc(count * sizeof(Animation2DObjectState), kHintToolkit2DRecord));
    // The release frees whichever of the two arrays was obtained and resets the binding.
    if (binding->children == nullptr || binding->states == nullptr) {
        Animation2DBindingRelease(binding);
        ErrorReport(kPluginIdToolkit2D, kErrorOutOfMemory);
        return nullptr;
    }
    // Clears all pending flags, so no state is written to an object before a keyframe has been
    // loaded into it.
    std::memset(binding->states, 0, count * sizeof(Animation2DObjectState));
    for (std::int32_t i = 0; i < count; ++i) {
        binding->children[i] = Object2DGetChild(object, i);
        binding->states[i].object = binding->children[i];
    }
    binding->count = count;
    return binding;
}

// Frees the arrays but not the object or its children, which the binding does not own.
void Animation2DBindingRelease(Animation2DBinding* binding)
{
    if (binding == nullptr) {
        return;
    }
    MemoryFree(binding->children);
    MemoryFree(binding->states);
    *binding = Animation2DBinding{nullptr, nullptr, nullptr, 0};
}

// The binding must be given back through Animation2DBindingDestroy, which frees the struct as well
// as its arrays.
Animation2DBinding* Animation2DBindingCreate(Object2D* object)
{
    auto* binding = static_cast<Animation2DBinding*>(MemoryAlloc(sizeof(Animation2DBinding), kHintToolkit2DRecord));
    if (binding == nullptr) {
        ErrorReport(kPluginIdToolkit2D, kErrorOutOfMemory);
        return nullptr;
    }
    if (Animation2DBindingInitialize(binding, object) == nullptr) {
        MemoryFree(binding);
        return nullptr;
    }
    return binding;
}

void Animation2DBindingDestroy(Animation2DBinding* binding)
{
    if (binding != nullptr) {
        Animation2DBindingRelease(binding);
        MemoryFree(binding);
    }
}

// Checks ahead of playback that each child index in the track exists in the binding; with 3
// children, index 3 fails. Playback would skip such a record or store a null pair object without
// reporting it. Both arguments must be non-null, and an empty track fits any binding.
bool Animation2DTrackFitsBinding(const Animation2DTrack* track, const Animation2DBinding* binding)
{
    const auto names = [binding](std::int32_t child) { return child >= 0 && child < binding->count; };
    for (std::int32_t i = 0; i < track->count; ++i) {
        const Animation2DKeyframe* keyframe = track->entries[i].keyframe;
        for (std::int32_t r = 0; r < keyframe->count; ++r) {
            const Animation2DKeyframeRecord& record = keyframe->records[r];
            // Pair indexes count only if the record carries that part, and only the first two
            // values are indexes.
            if (!names(record.child) ||
                ((record.parts & kAnimation2DPartPair) != 0 && (!names(record.pair[0]) || !names(record.pair[1])))) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace ox
