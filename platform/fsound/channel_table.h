#pragma once

#include "platform/fsound/sound_output.h"

#include <vector>

// The channels of the layer and what plays on each. A channel is busy from the moment a sound starts
// on it until the sound ends (found by polling the output) or is stopped; a paused channel stays busy
// however long it waits. The channel's current sample is the sample of its sound while it is busy.
// Every call checks its channel: out of range, or free where a sound is needed, it does nothing and
// answers false (or null, or -1).
namespace fsound {

class ChannelTable {
public:
    ChannelTable(SoundOutput& output, int count);

    // A free channel for FSOUND_FREE (the lowest), or the numbered channel after stopping what plays
    // on it; -1 when there is none.
    int PlaySample(int channel, FSOUND_SAMPLE& sample, bool paused);
    // A stream plays on one channel at a time: playing it again stops it where it plays and starts it
    // over.
    int PlayStream(int channel, FSOUND_STREAM& stream);
    bool Stop(int channel);
    void StopAll();
    // Stops the stream where it plays and rewinds it.
    void StopStream(FSOUND_STREAM& stream);

    bool IsPlaying(int channel);
    FSOUND_SAMPLE* CurrentSample(int channel);
    bool IsPaused(int channel);
    int CountPlaying();

    bool SetPaused(int channel, bool paused);
    bool SetVolume(int channel, int volume);
    bool SetFrequency(int channel, int frequency);
    bool SetFrame(int channel, unsigned int frame);
    bool Place(int channel, const SoundVector* position, const SoundVector* velocity);
    // Scales the volume of every channel that plays a sample, now and later.
    void SetSampleMasterVolume(int volume);

    // Frees the channels whose sound ended, then lets the output feed its streams.
    void Update();

private:
    struct Channel {
        FSOUND_SAMPLE* sample = nullptr;  // at most one of sample and stream is set: the channel is busy
        FSOUND_STREAM* stream = nullptr;
        bool paused = false;
        int volume = 255;
    };

    // The channel when it is busy, its ended sound freed first; else null.
    Channel* Busy(int channel);
    // The channel a play call takes, free; -1 when none.
    int Take(int channel);
    void Free(int channel);
    float Gain(const Channel& channel) const;

    SoundOutput& m_output;
    std::vector<Channel> m_channels;
    int m_sampleMasterVolume = 255;
};

}  // namespace fsound
