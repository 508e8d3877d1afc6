#pragma once

#include "base/entity.h"
#include "base/vectors.h"
#include "platform/fsound/fsound.h"

#include <cstdint>

namespace gd {

// One sound of an entity, an effect or the menus, owned by whoever plays it; the audio system only
// lists it. Its life: new (channel -2), registered (in one of the audio system's lists), started
// (a channel taken, paused until positioned), playing, then stopped (channel -1) or finished.
//
// A channel that another sound has taken since this one started on it is not this sound's any more:
// every channel helper first checks that the channel still plays this sound's sample, and leaves the
// channel alone when it does not.
struct SSoundInstance {
    static constexpr std::int32_t kNeverPlayed = -2;
    static constexpr std::int32_t kStopped = -1;
    // Above this priority a sound counts as distance 0: always among the nearest.
    static constexpr std::int32_t kAlwaysNearest = 255;

    // Nothing when the channel is not this sound's.
    bool IsSoundPlaying() const;
    bool IsSoundPaused() const;
    void SetSoundPaused(bool paused) const;
    void SetSoundVolume(std::int32_t volume) const;
    // Stops the channel when it is this sound's: not started any more, channel -1.
    void StopSoundChannel();
    // Takes any free channel, paused, at the sound's volume (from its loop start when asked);
    // started, and not positioned yet, even when no channel could be had.
    void StartSound();
    // The channel still plays this sound's sample.
    bool OwnsChannel() const;

    FSOUND_SAMPLE* pSample = nullptr;
    std::int32_t iChannel = kNeverPlayed;
    CEntity* pEntity = nullptr;  // followed when set; else vPosition is the sound's place
    float fDistance = -1.0f;     // squared distance to the listener when last measured
    bool bStarted = false;
    bool bOneShot = false;     // a one-shot 3-D sound; else a looping one
    bool bPositioned = false;  // placed since it was started
    std::int32_t iPriority = 0;
    std::int32_t iVolume = 0;  // 0 to 255
    Vec3 vVelocity;
    Vec3 vPosition;
    std::int32_t iLoopStart = -1;     // the sample's, in frames
    bool bResumeAtLoopStart = false;  // a start plays from the loop start
    bool bRegistered = false;         // listed; a finished one-shot keeps it, so it is not listed again
    bool bEnabled = true;             // an owner holding its sound back clears it: listed, but silent
};

}  // namespace gd
