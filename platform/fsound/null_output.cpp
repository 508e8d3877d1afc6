/*
 * Simulates playback by arithmetic: each voice holds a position in frames, and Advance moves it by
 * the clock time since the voice was last brought up to date. Calls that change the pause, pitch
 * or frame advance first, so that time already gone counts under the old settings. A voice that
 * reaches the end of a sound that does not loop becomes idle, which Ended reports.
 */
#include "platform/fsound/null_output.h"

#include "platform/win32/performance_counter.h"

#include <cmath>

namespace fsound {

namespace {

double ClockSeconds()
{
    LARGE_INTEGER frequency{};
    LARGE_INTEGER count{};
    // Without a usable counter every reading is 0, so no time passes and positions stand still.
    if (!QueryPerformanceFrequency(&frequency) || !QueryPerformanceCounter(&count) || frequency.QuadPart <= 0) {
        return 0.0;
    }
    return static_cast<double>(count.QuadPart) / static_cast<double>(frequency.QuadPart);
}

}  // namespace

NullOutput::NullOutput(int voiceCount) : m_voices(static_cast<std::size_t>(voiceCount)) {}

bool NullOutput::AddSample(const FSOUND_SAMPLE& /*sample*/)
{
    return true;
}

void NullOutput::Start(int voice, double rate, long long frames, bool paused)
{
    Voice& started = m_voices[voice];
    // A fresh Voice drops the earlier sound's stream, pitch and loop mode, so callers set theirs
    // after Start.
    started = Voice{};
    started.playing = true;
    started.paused = paused;
    started.rate = rate;
    started.frames = frames;
    started.lastSeconds = ClockSeconds();
}

void NullOutput::StartSample(int voice, const FSOUND_SAMPLE& sample, bool paused)
{
    Start(voice, sample.rate, sample.frames, paused);
    m_voices[voice].sampleLoops = sample.loops;
}

void NullOutput::StartStream(int voice, FSOUND_STREAM& stream)
{
    Start(voice, stream.decoder.Rate(), stream.decoder.Frames(), false);
    m_voices[voice].stream = &stream;
}

void NullOutput::Stop(int voice)
{
    m_voices[voice] = Voice{};
}

void NullOutput::SetPaused(int voice, bool paused)
{
    Voice& changed = m_voices[voice];
    // Paused at second 2 and resumed at 5, the voice is still marked paused here, so the clock
    // moves on and the 3 seconds are not played.
    Advance(changed);
    changed.paused = paused;
}

bool NullOutput::Ended(int voice)
{
    Voice& polled = m_voices[voice];
    Advance(polled);
    return !polled.playing;
}

void NullOutput::SetGain(int /*voice*/, float /*gain*/) {}

void NullOutput::SetPitch(int voice, float pitch)
{
    Voice& changed = m_voices[voice];
    Advance(changed);
    changed.pitch = pitch;
}

void NullOutput::SetFrame(int voice, int frame)
{
    Voice& changed = m_voices[voice];
    Advance(changed);
    changed.frame = frame;
}

void NullOutput::Place(int /*voice*/, const SoundVector* /*position*/, const SoundVector* /*velocity*/) {}

void NullOutput::SetListener(const SoundVector* /*position*/, const SoundVector* /*velocity*/,
                             const SoundVector& /*forward*/, const SoundVector& /*up*/)
{
}

// Positions are brought up to date whenever a voice is looked at; there is nothing to feed.
void NullOutput::Update() {}

void NullOutput::Advance(Voice& voice)
{
    const double now = ClockSeconds();
    const double elapsed = now - voice.lastSeconds;
    voice.lastSeconds = now;
    if (!voice.playing || voice.paused || elapsed <= 0.0) {
        return;
    }
    // Half a second at rate 44100 and pitch 2 adds 44100 frames.
    voice.frame += elapsed * voice.rate * voice.pitch;
    if (voice.frame < static_cast<double>(voice.frames)) {
        return;
    }
    const bool loops = voice.stream ? voice.stream->loops : voice.sampleLoops;
    if (loops && voice.frames > 0) {
        // The remainder covers several loops at once: frame 2300 of 1000 becomes 300.
        voice.frame = std::fmod(voice.frame, static_cast<double>(voice.frames));
        return;
    }
    voice = Voice{};
}

}  // namespace fsound
