#pragma once

#include "platform/fsound/openal_stream_queue.h"
#include "platform/fsound/sound_output.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

// The back end on OpenAL Soft: one source a voice, one buffer a sample, all made when the device
// opens or the sample loads and freed when the output closes. Distances follow the inverse clamped
// model from each sample's minimum to its maximum distance; samples that are not placed play
// relative to the listener, at its position, with no attenuation.
namespace fsound {

class OpenAlOutput final : public SoundOutput {
public:
    // The machine's default sound device; null, with the reason in error, when it cannot be opened.
    static std::unique_ptr<OpenAlOutput> OpenDevice(int mixRate, int voiceCount, std::string* error);
    // OpenAL Soft's loopback device, which mixes in stereo floats only when RenderLoopback asks.
    static std::unique_ptr<OpenAlOutput> OpenLoopback(int mixRate, int voiceCount, std::string* error);
    ~OpenAlOutput() override;
    OpenAlOutput(const OpenAlOutput&) = delete;
    OpenAlOutput& operator=(const OpenAlOutput&) = delete;

    // Mixes the next frames into out (left, right interleaved); false when this is no loopback device.
    bool RenderLoopback(float* out, int frameCount);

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
    OpenAlOutput(ALCdevice* device, bool loopback);
    // Makes the context and the sources; false with the reason in error.
    bool Start(int mixRate, int voiceCount, std::string* error);
    // Stops the voice's source and leaves it with nothing attached, as a voice starts.
    void Release(int voice);
    // Puts the source back as every voice starts: at the origin, full gain, own rate.
    void Reset(ALuint source, bool placed);

    ALCdevice* m_device;
    bool m_loopback;
    ALCcontext* m_context = nullptr;
    std::vector<ALuint> m_sources;                        // one a voice
    std::vector<std::unique_ptr<StreamQueue>> m_streams;  // one a voice, set while it plays a stream
    std::unordered_map<const FSOUND_SAMPLE*, ALuint> m_buffers;
};

}  // namespace fsound
