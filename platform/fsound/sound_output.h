#pragma once

#include "platform/fsound/sound_sample.h"
#include "platform/fsound/sound_stream.h"

// What a back end does for the layer: it plays on numbered voices, one a channel, what the channel
// table starts on them. The table has already checked every argument: the back end never sees a voice
// out of range, and sees a voice call only for a voice that was started and not yet stopped or found
// ended, but for Stop, which also releases a voice whose sound ended. Vectors are in the engine's axes
// (x no longer negated).
namespace fsound {

struct SoundVector {
    float x;
    float y;
    float z;
};

class SoundOutput {
public:
    virtual ~SoundOutput() = default;

    // Makes a loaded sample playable; false when the output cannot take it.
    virtual bool AddSample(const FSOUND_SAMPLE& sample) = 0;

    // Starts a sample or a stream from its first frame, at full gain, its own rate, at the origin.
    virtual void StartSample(int voice, const FSOUND_SAMPLE& sample, bool paused) = 0;
    virtual void StartStream(int voice, FSOUND_STREAM& stream) = 0;
    virtual void Stop(int voice) = 0;
    virtual void SetPaused(int voice, bool paused) = 0;
    // Whether the voice's sound has played to its end; never while it is paused.
    virtual bool Ended(int voice) = 0;

    virtual void SetGain(int voice, float gain) = 0;
    // Playback speed against the sound's own rate.
    virtual void SetPitch(int voice, float pitch) = 0;
    // A frame of the sample the voice plays (below its frame count).
    virtual void SetFrame(int voice, int frame) = 0;
    // Only for voices of placed samples; a null vector is left as it was.
    virtual void Place(int voice, const SoundVector* position, const SoundVector* velocity) = 0;

    virtual void SetListener(const SoundVector* position, const SoundVector* velocity, const SoundVector& forward,
                             const SoundVector& up) = 0;

    // Once a frame: keeps the streams fed.
    virtual void Update() = 0;
};

}  // namespace fsound
