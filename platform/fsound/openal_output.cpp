/*
 * Plays voices on OpenAL sources: Start makes the context and one source a voice, and later calls
 * use the voice number as index into m_sources and m_streams. AddSample uploads a sample's values,
 * and StartSample finds that buffer again by the sample's address. A stream gets a StreamQueue
 * instead, which Update refills and Release destroys. Both kinds of start go through Release and
 * then Reset, so that the gain, pitch and place of the voice's earlier sound do not carry over.
 */
#include "platform/fsound/openal_output.h"

#include <AL/alext.h>

namespace fsound {

namespace {

LPALCLOOPBACKOPENDEVICESOFT LoopbackOpenDevice()
{
    // No device is open yet, so the extension and its function are asked for with a null device.
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
        return nullptr;
    }
    return reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
}

}  // namespace

OpenAlOutput::OpenAlOutput(ALCdevice* device, bool loopback) : m_device(device), m_loopback(loopback) {}

std::unique_ptr<OpenAlOutput> OpenAlOutput::OpenDevice(int mixRate, int voiceCount, std::string* error)
{
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device) {
        *error = "no sound device can be opened";
        return nullptr;
    }
    // The output owns the device from here: when Start fails, the destructor closes it along with
    // whatever Start had made.
    std::unique_ptr<OpenAlOutput> output(new OpenAlOutput(device, false));
    if (!output->Start(mixRate, voiceCount, error)) {
        return nullptr;
    }
    return output;
}

std::unique_ptr<OpenAlOutput> OpenAlOutput::OpenLoopback(int mixRate, int voiceCount, std::string* error)
{
    const LPALCLOOPBACKOPENDEVICESOFT open = LoopbackOpenDevice();
    ALCdevice* device = open ? open(nullptr) : nullptr;
    if (!device) {
        *error = "the loopback device cannot be opened";
        return nullptr;
    }
    std::unique_ptr<OpenAlOutput> output(new OpenAlOutput(device, true));
    if (!output->Start(mixRate, voiceCount, error)) {
        return nullptr;
    }
    return output;
}

// Every voice may play a stereo sound, so the device is asked for as many stereo as mono sources.
bool OpenAlOutput::Start(int mixRate, int voiceCount, std::string* error)
{
    std::vector<ALCint> attributes{ALC_FREQUENCY,      mixRate,   ALC_MONO_SOURCES, voiceCount,
                                   ALC_STEREO_SOURCES, voiceCount};
    if (m_loopback) {
        // Plain stereo panning, so that a mix can be checked channel by channel.
        attributes.insert(attributes.end(), {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT,
                                             ALC_FLOAT_SOFT, ALC_HRTF_SOFT, ALC_FALSE});
    }
    // OpenAL reads the attributes as pairs of name and value up to a zero, so this comes after the
    // loopback pairs.
    attributes.push_back(0);
    m_context = alcCreateContext(m_device, attributes.data());
    if (!m_context || !alcMakeContextCurrent(m_context)) {
        *error = "the sound device refuses a context at " + std::to_string(mixRate) + " Hz";
        return false;
    }
    // OpenAL keeps an error until it is read; clearing it here makes the check below speak for
    // alGenSources alone.
    alGetError();
    m_sources.resize(static_cast<std::size_t>(voiceCount));
    alGenSources(voiceCount, m_sources.data());
    if (alGetError() != AL_NO_ERROR) {
        // Emptied, the list keeps the destructor from releasing and deleting sources that were
        // never made.
        m_sources.clear();
        *error = "the sound device has no " + std::to_string(voiceCount) + " sources";
        return false;
    }
    m_streams.resize(m_sources.size());
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    return true;
}

// The order matters: sources let go of their buffers before these are deleted, both need the
// context current, and the context goes before its device. The device is closed even when no
// context was made.
OpenAlOutput::~OpenAlOutput()
{
    if (m_context) {
        for (std::size_t voice = 0; voice < m_sources.size(); ++voice) {
            Release(static_cast<int>(voice));
        }
        if (!m_sources.empty()) {
            alDeleteSources(static_cast<ALsizei>(m_sources.size()), m_sources.data());
        }
        for (const auto& entry : m_buffers) {
            alDeleteBuffers(1, &entry.second);
        }
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(m_context);
    }
    alcCloseDevice(m_device);
}

// The context fixed the format as stereo floats, so out needs room for twice frameCount values:
// 512 frames fill 1024 floats.
bool OpenAlOutput::RenderLoopback(float* out, int frameCount)
{
    if (!m_loopback || frameCount <= 0) {
        return false;
    }
    const auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(m_device, "alcRenderSamplesSOFT"));
    if (!render) {
        return false;
    }
    render(m_device, out, frameCount);
    return true;
}

bool OpenAlOutput::AddSample(const FSOUND_SAMPLE& sample)
{
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    if (alGetError() != AL_NO_ERROR) {
        return false;
    }
    // The size counts bytes over all channels: 1000 stereo frames are 2000 values and 4000 bytes.
    const ALsizei bytes = static_cast<ALsizei>(sample.values.size() * sizeof(short));
    alBufferData(buffer, sample.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, sample.values.data(), bytes,
                 sample.rate);
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &buffer);
        return false;
    }
    // The key is the sample's address, so the sample must stay where it is for StartSample to find
    // its buffer.
    m_buffers[&sample] = buffer;
    return true;
}

// Rewound, the source is initial again (a stopped source stays stopped when its buffer changes), so
// that a paused start is played by its first unpause.
void OpenAlOutput::Release(int voice)
{
    // The queue goes first, since its destructor stops the source and takes its own buffers off.
    // For a sample the rewind must precede the detaching, because OpenAL refuses to change the
    // buffer of a playing or paused source.
    m_streams[voice].reset();
    alSourceRewind(m_sources[voice]);
    alSourcei(m_sources[voice], AL_BUFFER, 0);
}

void OpenAlOutput::Reset(ALuint source, bool placed)
{
    alSourcei(source, AL_SOURCE_RELATIVE, placed ? AL_FALSE : AL_TRUE);
    alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSource3f(source, AL_VELOCITY, 0.0f, 0.0f, 0.0f);
    // At rolloff 1, a sample with minimum distance 10 heard from 20 plays at 10 / (10 + (20 - 10))
    // = 0.5 of its gain, if its maximum distance is no less than 20. Rolloff 0 leaves the gain
    // whole at any distance.
    alSourcef(source, AL_ROLLOFF_FACTOR, placed ? 1.0f : 0.0f);
    alSourcef(source, AL_GAIN, 1.0f);
    alSourcef(source, AL_PITCH, 1.0f);
}

void OpenAlOutput::StartSample(int voice, const FSOUND_SAMPLE& sample, bool paused)
{
    Release(voice);
    const ALuint source = m_sources[voice];
    Reset(source, sample.placed);
    alSourcef(source, AL_REFERENCE_DISTANCE, sample.minDistance);
    alSourcef(source, AL_MAX_DISTANCE, sample.maxDistance);
    alSourcei(source, AL_LOOPING, sample.loops ? AL_TRUE : AL_FALSE);
    const auto buffer = m_buffers.find(&sample);
    // A sample that was not added gets buffer 0, and the source then plays nothing.
    alSourcei(source, AL_BUFFER, buffer != m_buffers.end() ? static_cast<ALint>(buffer->second) : 0);
    // A source started paused stays initial: the first unpause plays it from its start (or from the
    // frame set meanwhile).
    if (!paused) {
        alSourcePlay(source);
    }
}

void OpenAlOutput::StartStream(int voice, FSOUND_STREAM& stream)
{
    // The old queue must be gone before the new one is made: its destructor stops this same source
    // and would silence the new stream if it ran during the assignment below.
    Release(voice);
    const ALuint source = m_sources[voice];
    Reset(source, false);
    // Looping is left to the decoding side. A looping source would repeat its queue and not give
    // back played buffers to refill.
    alSourcei(source, AL_LOOPING, AL_FALSE);
    m_streams[voice] = std::make_unique<StreamQueue>(source, stream);
}

void OpenAlOutput::Stop(int voice)
{
    Release(voice);
}

void OpenAlOutput::SetPaused(int voice, bool paused)
{
    const ALuint source = m_sources[voice];
    if (paused) {
        alSourcePause(source);
        return;
    }
    ALint state = AL_STOPPED;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    // alSourcePlay starts a playing source over from its beginning and replays a stopped one, so
    // only a paused or not yet played source is started.
    if (state == AL_PAUSED || state == AL_INITIAL) {
        alSourcePlay(source);
    }
}

bool OpenAlOutput::Ended(int voice)
{
    // A stream's source may stop merely because its queue ran dry, so the queue decides.
    if (m_streams[voice]) {
        return m_streams[voice]->Ended();
    }
    ALint state = AL_STOPPED;
    alGetSourcei(m_sources[voice], AL_SOURCE_STATE, &state);
    return state != AL_PLAYING && state != AL_PAUSED;
}

void OpenAlOutput::SetGain(int voice, float gain)
{
    alSourcef(m_sources[voice], AL_GAIN, gain);
}

void OpenAlOutput::SetPitch(int voice, float pitch)
{
    alSourcef(m_sources[voice], AL_PITCH, pitch);
}

void OpenAlOutput::SetFrame(int voice, int frame)
{
    alSourcei(m_sources[voice], AL_SAMPLE_OFFSET, frame);
}

// For a sample that is not placed, the source is relative, and a position given here is read as an
// offset from the listener.
void OpenAlOutput::Place(int voice, const SoundVector* position, const SoundVector* velocity)
{
    if (position) {
        alSource3f(m_sources[voice], AL_POSITION, position->x, position->y, position->z);
    }
    if (velocity) {
        alSource3f(m_sources[voice], AL_VELOCITY, velocity->x, velocity->y, velocity->z);
    }
}

void OpenAlOutput::SetListener(const SoundVector* position, const SoundVector* velocity, const SoundVector& forward,
                               const SoundVector& up)
{
    if (position) {
        alListener3f(AL_POSITION, position->x, position->y, position->z);
    }
    if (velocity) {
        alListener3f(AL_VELOCITY, velocity->x, velocity->y, velocity->z);
    }
    // OpenAL takes the forward vector first, then up, in one array of six.
    const ALfloat orientation[6] = {forward.x, forward.y, forward.z, up.x, up.y, up.z};
    alListenerfv(AL_ORIENTATION, orientation);
}

// Needs calling well within the time a queue holds, or the stream's source runs dry. Voices
// without a stream have a null entry.
void OpenAlOutput::Update()
{
    for (const std::unique_ptr<StreamQueue>& stream : m_streams) {
        if (stream) {
            stream->Refill();
        }
    }
}

}  // namespace fsound
