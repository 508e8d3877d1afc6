#pragma once
// Keyframe tracks and their bindings. A track holds timed keyframes in file order; each keyframe
// lists, per child of the bound object, new values for its matrix, colour offset, colour multiplier,
// visibility and depth. Stepping loads keyframes into one work state per child; interpolating
// writes the work states, blended toward the next keyframe, into the children.
//
// Every child index a keyframe names is checked against the binding before it is used: a record
// naming a child the binding lacks is skipped when loaded, and `Animation2DTrackFitsBinding` lets a
// reader refuse such a track outright.

#include <cstdint>

#include "engine/core/matrix.h"
#include "engine/core/stream.h"
#include "engine/toolkit2d/brush2d.h"

namespace ox {

struct Object2D;

// Parts of a keyframe record.
constexpr std::uint32_t kAnimation2DPartMatrix = 0x1;
constexpr std::uint32_t kAnimation2DPartOffset = 0x2;
constexpr std::uint32_t kAnimation2DPartMultiplier = 0x4;
constexpr std::uint32_t kAnimation2DPartVisibility = 0x8;
constexpr std::uint32_t kAnimation2DPartPair = 0x10;
constexpr std::uint32_t kAnimation2DPartsKnown = 0x1F;

// New values for one child. The colour offset is in fractions of full intensity.
struct Animation2DKeyframeRecord {
    std::uint32_t parts;
    std::int32_t child;
    Matrix matrix;
    Brush2DColour offset;
    Brush2DColour multiplier;
    std::int32_t visible;  // 0 or 1 once read
    std::int32_t depth;
    std::int32_t pair[4];  // two child indexes, two words
};

constexpr std::int32_t kAnimation2DKeyframeCompact = 0;
constexpr std::int32_t kAnimation2DKeyframeExpanded = 1;

// Compact, a keyframe lists records for the children it changes, in any order; expanded (for editing),
// it holds exactly one record per child of the binding, record i for child i, with no parts where the
// keyframe leaves the child as it is. Both forms load and play alike.
struct Animation2DKeyframe {
    std::int32_t id;
    std::int32_t count;
    Animation2DKeyframeRecord* records;  // owned
    std::int32_t form;
};

struct Animation2DKeyframeEntry {
    float time;
    Animation2DKeyframe* keyframe;  // owned
};

constexpr std::uint32_t kAnimation2DTrackEditable = 0x1;
constexpr std::uint32_t kAnimation2DTrackInterpolate = 0x2;

struct Animation2DTrack {
    Animation2DKeyframeEntry* entries;  // file order, owned
    std::int32_t count;
    std::int32_t capacity;
    float speed;
    float time;
    std::uint32_t flags;
    std::int32_t current;  // -1 without a current keyframe
    std::int32_t next;     // count at the end
    std::int32_t last;     // the greatest time, the earlier of equals; -1 without keyframes
};

// The work state of one child: what a keyframe set and is still to be written.
struct Animation2DObjectState {
    std::int32_t pending;
    Object2D* object;
    std::int32_t matrixPending;
    Matrix matrix;
    std::int32_t offsetPending;
    Brush2DColour offset;
    std::int32_t multiplierPending;
    Brush2DColour multiplier;
    std::int32_t visibilityPending;
    std::int32_t visible;
    std::int32_t depth;
    std::int32_t visibilityWords[2];
    std::int32_t pairPending;
    Object2D* pairObjects[2];
    std::int32_t pairWords[2];
};

struct Animation2DBinding {
    Object2D* object;
    Object2D** children;             // owned array, child order
    Animation2DObjectState* states;  // owned, one per child
    std::int32_t count;
};

using Animation2DTrackOverflowCallback = void (*)(Animation2DTrack* track, Animation2DBinding* binding, float overflow);

// The free lists of tracks and keyframes, made and destroyed by Animation2DOpen and Animation2DClose.
bool Animation2DTrackModuleOpen(std::int32_t entriesPerBlock, std::int32_t blocksToReserve);
void Animation2DTrackModuleClose();

// Tracks: an initialised track is empty, speed 1, interpolation off. Sub-animations hold theirs;
// a track of its own comes from the module's track free list (null while the module is closed).
Animation2DTrack* Animation2DTrackInitialize(Animation2DTrack* track);
Animation2DTrack* Animation2DTrackCreate();
// Releases the keyframes and the record of a created track.
void Animation2DTrackDestroy(Animation2DTrack* track);
// Releases the keyframes; the track is empty again.
void Animation2DTrackRelease(Animation2DTrack* track);
// Takes the keyframe.
Animation2DTrack* Animation2DTrackAddKeyframe(Animation2DTrack* track, Animation2DKeyframe* keyframe, float time);
std::int32_t Animation2DTrackGetKeyframeCount(const Animation2DTrack* track);
Animation2DKeyframe* Animation2DTrackGetKeyframe(const Animation2DTrack* track, std::int32_t index);
float Animation2DTrackGetKeyframeTime(const Animation2DTrack* track, std::int32_t index);
std::int32_t Animation2DTrackGetCurrentIndex(const Animation2DTrack* track);
std::int32_t Animation2DTrackGetNextIndex(const Animation2DTrack* track);
float Animation2DTrackGetTime(const Animation2DTrack* track);
float Animation2DTrackGetEndTime(const Animation2DTrack* track);
Animation2DTrack* Animation2DTrackSetInterpolate(Animation2DTrack* track, std::int32_t on);
std::int32_t Animation2DTrackGetInterpolate(const Animation2DTrack* track);
Animation2DTrack* Animation2DTrackSetSpeed(Animation2DTrack* track, float speed);
float Animation2DTrackGetSpeed(const Animation2DTrack* track);
// One callback for every track; returns the previous one.
Animation2DTrackOverflowCallback Animation2DTrackSetOverflowCallback(Animation2DTrackOverflowCallback callback);
Animation2DTrackOverflowCallback Animation2DTrackGetOverflowCallback();

// Copies through a memory stream; the copy is rewound. A clone is a created track holding a copy.
Animation2DTrack* Animation2DTrackCopy(Animation2DTrack* dst, const Animation2DTrack* src);
Animation2DTrack* Animation2DTrackClone(const Animation2DTrack* src);

// Playing: adding time sets the track's time forward by chunk x speed, stepping over keyframes.
Animation2DTrack* Animation2DTrackAddTime(Animation2DTrack* track, Animation2DBinding* binding, float chunk);
Animation2DTrack* Animation2DTrackSetTime(Animation2DTrack* track, Animation2DBinding* binding, float time);
Animation2DTrack* Animation2DTrackStep(Animation2DTrack* track, Animation2DBinding* binding, std::int32_t n);
Animation2DTrack* Animation2DTrackRewind(Animation2DTrack* track, Animation2DBinding* binding);
Animation2DTrack* Animation2DTrackGoToKeyframe(Animation2DTrack* track, Animation2DBinding* binding,
                                               std::int32_t index);
// Writes the work states, blended toward the next keyframe, into the children; null without
// keyframes.
Animation2DTrack* Animation2DTrackInterpolate(Animation2DTrack* track, Animation2DBinding* binding);

// Keyframes, from the animation module's keyframe free list: none can be made while the module is closed.
Animation2DKeyframe* Animation2DKeyframeCreate(std::int32_t id);
// Copies the record.
Animation2DKeyframe* Animation2DKeyframeAddRecord(Animation2DKeyframe* keyframe,
                                                  const Animation2DKeyframeRecord* record);
void Animation2DKeyframeDestroy(Animation2DKeyframe* keyframe);
// Into the expanded form over that many children: the records of each child merged in order into its
// one record (records naming no such child dropped). Null when memory ran out; the keyframe stays.
Animation2DKeyframe* Animation2DKeyframeExpand(Animation2DKeyframe* keyframe, std::int32_t childCount);
// Back to the compact form: the records without parts dropped.
Animation2DKeyframe* Animation2DKeyframeCompact(Animation2DKeyframe* keyframe);

// Bindings: the object's direct children, one work state each with nothing pending.
Animation2DBinding* Animation2DBindingInitialize(Animation2DBinding* binding, Object2D* object);
void Animation2DBindingRelease(Animation2DBinding* binding);
// Whether every child index of every keyframe names a child of the binding.
bool Animation2DTrackFitsBinding(const Animation2DTrack* track, const Animation2DBinding* binding);

// Chunks 0x1A9 (track) and 0x1B0 (keyframe). The track reader reads the body after its header and
// finds each keyframe chunk itself; counts are checked against the bytes the chunk holds and times
// must be finite.
std::uint32_t Animation2DTrackStreamGetSize(const Animation2DTrack* track);
const Animation2DTrack* Animation2DTrackStreamWrite(const Animation2DTrack* track, Stream* stream);
Animation2DTrack* Animation2DTrackStreamRead(Animation2DTrack* track, Stream* stream, std::uint32_t bodySize);
std::uint32_t Animation2DKeyframeStreamGetSize(const Animation2DKeyframe* keyframe);
const Animation2DKeyframe* Animation2DKeyframeStreamWrite(const Animation2DKeyframe* keyframe, Stream* stream);

}  // namespace ox
