#pragma once

#include "platform/fsound/sound_output.h"

#include <vector>

// The silent back end: plays nothing, but keeps each voice's play position, advancing it on the
// program's clock (QueryPerformanceCounter, which tests replace) at the voice's rate × pitch, so
// that sounds end, loop and pause as they would be heard.
namespace fsound {

class NullOutput final : public SoundOutput {
public:
    explicit NullOutput(int voiceCount);

    bool AddSample(const FSOUND_SAMPLE& sample) override;
    void StartSample(int voice, const FSOUND_SAMPLE& sample, bool paused) override;
    void StartStream(int voice, FSOUND_STREAM& stream) override;
    void Stop(int voice) override;
    void SetPaused(int voice, bool paused) override;
    bool Ended(int voice) override;
    void SetGain(int voice, float gain) override;
    void SetPitch(int voice, float pitch) override;
    void SetFrame(int voice, int frame) override;
    void Place(int voice, const SoundVector* position, const SoundVector* velocity) override;
    void SetListener(const SoundVector* position, const SoundVector* velocity, const SoundVector& forward,
                     const SoundVector& up) override;
    void Update() override;

private:
    struct Voice {
        bool playing = false;
        bool paused = false;
        double frame = 0.0;  // play position, in frames of the sound
        double rate = 0.0;   // the sound's own frames per second
        double pitch = 1.0;
        long long frames = 0;             // the sound's length
        bool sampleLoops = false;         // a sample's loop mode, taken when it starts
        FSOUND_STREAM* stream = nullptr;  // a stream's loop mode may change while it plays
        double lastSeconds = 0.0;         // clock time the position was last brought up to
    };

    // Brings the voice's position up to the clock's present time.
    void Advance(Voice& voice);
    void Start(int voice, double rate, long long frames, bool paused);

    std::vector<Voice> m_voices;
};

}  // namespace fsound
