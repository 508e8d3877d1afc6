/*
 * Tracks which sample or stream plays on each numbered channel and passes starts, stops and
 * settings on to the sound output. Nearly every method goes through Busy, which asks the output
 * whether the sound has ended and frees the channel on the spot, so even plain queries can change
 * the table. Play calls get their channel from Take, and Free is the one place where a channel is
 * cleared. The channel list is sized once in the constructor, so the pointers Busy returns stay
 * valid while the table lives.
 */
#include "platform/fsound/channel_table.h"

namespace fsound {

namespace {

constexpr int kMaxVolume = 255;

}  // namespace

ChannelTable::ChannelTable(SoundOutput& output, int count)
    : m_output(output), m_channels(static_cast<std::size_t>(count))
{
}

ChannelTable::Channel* ChannelTable::Busy(int channel)
{
    if (channel < 0 || channel >= static_cast<int>(m_channels.size())) {
        return nullptr;
    }
    Channel& polled = m_channels[channel];
    if (!polled.sample && !polled.stream) {
        return nullptr;
    }
    // The output is not asked about a paused channel, so a paused sound is never freed here, only
    // by a stop or by another sound taking its channel.
    if (!polled.paused && m_output.Ended(channel)) {
        Free(channel);
        return nullptr;
    }
    return &polled;
}

void ChannelTable::Free(int channel)
{
    Channel& freed = m_channels[channel];
    // The stream forgets its channel and goes back to its start, so a later play begins from the
    // top and does not look for itself here.
    if (freed.stream) {
        freed.stream->channel = -1;
        freed.stream->decoder.Rewind();
    }
    m_output.Stop(channel);
    // Clearing the whole entry also puts the volume back to 255 and paused to false, so the next
    // sound inherits nothing from this one.
    freed = Channel{};
}

int ChannelTable::Take(int channel)
{
    // Tested before the range check, since it stands for a request and not a channel number. With
    // channels 0 and 1 busy and 2 free, the answer is 2.
    if (channel == FSOUND_FREE) {
        for (int candidate = 0; candidate < static_cast<int>(m_channels.size()); ++candidate) {
            if (!Busy(candidate)) {
                return candidate;
            }
        }
        return -1;
    }
    if (channel < 0 || channel >= static_cast<int>(m_channels.size())) {
        return -1;
    }
    if (Busy(channel)) {
        Free(channel);
    }
    return channel;
}

int ChannelTable::PlaySample(int channel, FSOUND_SAMPLE& sample, bool paused)
{
    const int taken = Take(channel);
    if (taken < 0) {
        return -1;
    }
    Channel& started = m_channels[taken];
    started.sample = &sample;
    started.paused = paused;
    m_output.StartSample(taken, sample, paused);
    // The volume is 255 at this point, so the gain is the master volume alone: a master of 51
    // gives 0.2.
    m_output.SetGain(taken, Gain(started));
    return taken;
}

int ChannelTable::PlayStream(int channel, FSOUND_STREAM& stream)
{
    // Stopping first frees the channel the stream held, which Take may then hand out again. If
    // Take finds none, the stream stays stopped.
    StopStream(stream);
    const int taken = Take(channel);
    if (taken < 0) {
        return -1;
    }
    m_channels[taken].stream = &stream;
    stream.channel = taken;
    m_output.StartStream(taken, stream);
    return taken;
}

bool ChannelTable::Stop(int channel)
{
    if (!Busy(channel)) {
        return false;
    }
    Free(channel);
    return true;
}

void ChannelTable::StopAll()
{
    for (int channel = 0; channel < static_cast<int>(m_channels.size()); ++channel) {
        Stop(channel);
    }
}

void ChannelTable::StopStream(FSOUND_STREAM& stream)
{
    // The channel must still hold this very stream, or another sound would be stopped in its
    // place.
    if (stream.channel >= 0 && Busy(stream.channel) && m_channels[stream.channel].stream == &stream) {
        Free(stream.channel);
    }
    stream.channel = -1;
    stream.decoder.Rewind();
}

bool ChannelTable::IsPlaying(int channel)
{
    return Busy(channel) != nullptr;
}

FSOUND_SAMPLE* ChannelTable::CurrentSample(int channel)
{
    const Channel* busy = Busy(channel);
    return busy ? busy->sample : nullptr;
}

bool ChannelTable::IsPaused(int channel)
{
    const Channel* busy = Busy(channel);
    return busy && busy->paused;
}

int ChannelTable::CountPlaying()
{
    int count = 0;
    for (int channel = 0; channel < static_cast<int>(m_channels.size()); ++channel) {
        if (Busy(channel)) {
            ++count;
        }
    }
    return count;
}

bool ChannelTable::SetPaused(int channel, bool paused)
{
    Channel* busy = Busy(channel);
    if (!busy) {
        return false;
    }
    if (busy->paused != paused) {
        busy->paused = paused;
        m_output.SetPaused(channel, paused);
    }
    return true;
}

bool ChannelTable::SetVolume(int channel, int volume)
{
    Channel* busy = Busy(channel);
    if (!busy || volume < 0 || volume > kMaxVolume) {
        return false;
    }
    busy->volume = volume;
    m_output.SetGain(channel, Gain(*busy));
    return true;
}

bool ChannelTable::SetFrequency(int channel, int frequency)
{
    const Channel* busy = Busy(channel);
    if (!busy || frequency <= 0) {
        return false;
    }
    // Pitch is the ratio to the sound's own rate: 22050 asked of a 44100 sound gives 0.5.
    const int rate = busy->sample ? busy->sample->rate : busy->stream->decoder.Rate();
    m_output.SetPitch(channel, static_cast<float>(frequency) / static_cast<float>(rate));
    return true;
}

bool ChannelTable::SetFrame(int channel, unsigned int frame)
{
    const Channel* busy = Busy(channel);
    if (!busy || !busy->sample || frame >= static_cast<unsigned int>(busy->sample->frames)) {
        return false;
    }
    m_output.SetFrame(channel, static_cast<int>(frame));
    return true;
}

bool ChannelTable::Place(int channel, const SoundVector* position, const SoundVector* velocity)
{
    const Channel* busy = Busy(channel);
    if (!busy) {
        return false;
    }
    // Streams and samples that are not placed ignore the position, yet the call still answers
    // true.
    if (busy->sample && busy->sample->placed) {
        m_output.Place(channel, position, velocity);
    }
    return true;
}

void ChannelTable::SetSampleMasterVolume(int volume)
{
    // Out-of-range values are clamped, 300 to 255 and -5 to 0, where SetVolume refuses them.
    m_sampleMasterVolume = volume < 0 ? 0 : volume > kMaxVolume ? kMaxVolume : volume;
    for (int channel = 0; channel < static_cast<int>(m_channels.size()); ++channel) {
        const Channel* busy = Busy(channel);
        if (busy && busy->sample) {
            m_output.SetGain(channel, Gain(*busy));
        }
    }
}

void ChannelTable::Update()
{
    for (int channel = 0; channel < static_cast<int>(m_channels.size()); ++channel) {
        // Called for its side effect of freeing an ended sound; the result is not needed.
        Busy(channel);
    }
    m_output.Update();
}

float ChannelTable::Gain(const Channel& channel) const
{
    const float volume = static_cast<float>(channel.volume) / kMaxVolume;
    // Streams leave the master volume out. With both volumes at 128, a sample gets about 0.25 and
    // a stream about 0.5.
    return channel.sample ? volume * static_cast<float>(m_sampleMasterVolume) / kMaxVolume : volume;
}

}  // namespace fsound
