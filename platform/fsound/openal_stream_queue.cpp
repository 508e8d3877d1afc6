/*
 * Cycles four buffers through a source: the constructor fills and queues them, Refill takes back
 * the played ones and queues them with the next part, and the destructor detaches and deletes
 * them. Once m_decodedAll is set, by a short read or an OpenAL error, nothing more is decoded. The
 * stream is held by reference and must outlive the queue.
 */
#include "platform/fsound/openal_stream_queue.h"

namespace fsound {

// At 44100 Hz a buffer holds 22050 frames; a rate of 1 would halve to 0 and is raised to one
// frame.
StreamQueue::StreamQueue(ALuint source, FSOUND_STREAM& stream)
    : m_source(source),
      m_stream(stream),
      m_format(StreamPlayChannels(stream) == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16),
      m_framesPerBuffer(stream.decoder.Rate() / 2 > 0 ? stream.decoder.Rate() / 2 : 1),
      m_values(static_cast<std::size_t>(m_framesPerBuffer) * StreamPlayChannels(stream))
{
    alGenBuffers(kBufferCount, m_buffers.data());
    if (alGetError() != AL_NO_ERROR) {
        // Zeros tell the destructor there is nothing to delete, and m_decodedAll lets Ended report
        // the end.
        m_buffers.fill(0);
        m_decodedAll = true;
        return;
    }
    for (ALuint buffer : m_buffers) {
        if (m_decodedAll || !Fill(buffer)) {
            break;
        }
        alSourceQueueBuffers(m_source, 1, &buffer);
    }
    alSourcePlay(m_source);
}

StreamQueue::~StreamQueue()
{
    alSourceStop(m_source);
    // OpenAL refuses to delete buffers still attached to a source.
    alSourcei(m_source, AL_BUFFER, 0);
    if (m_buffers[0] != 0) {
        alDeleteBuffers(kBufferCount, m_buffers.data());
    }
}

bool StreamQueue::Fill(ALuint buffer)
{
    const int frames = ReadStream(m_stream, m_values.data(), m_framesPerBuffer);
    // A short last part is still queued below; only an empty one is not.
    if (frames < m_framesPerBuffer) {
        m_decodedAll = true;
    }
    if (frames == 0) {
        return false;
    }
    const ALsizei bytes = static_cast<ALsizei>(frames * StreamPlayChannels(m_stream) * sizeof(short));
    alBufferData(buffer, m_format, m_values.data(), bytes, m_stream.decoder.Rate());
    if (alGetError() != AL_NO_ERROR) {
        m_decodedAll = true;
        return false;
    }
    return true;
}

// A source that ran dry counts every queued buffer as played: they are all filled again and the
// source is played from the first of them.
void StreamQueue::Refill()
{
    ALint state = AL_STOPPED;
    ALint processed = 0;
    alGetSourcei(m_source, AL_SOURCE_STATE, &state);
    alGetSourcei(m_source, AL_BUFFERS_PROCESSED, &processed);
    for (; processed > 0; --processed) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(m_source, 1, &buffer);
        if (!m_decodedAll && Fill(buffer)) {
            alSourceQueueBuffers(m_source, 1, &buffer);
        }
    }
    ALint queued = 0;
    alGetSourcei(m_source, AL_BUFFERS_QUEUED, &queued);
    if (state == AL_STOPPED && queued > 0) {
        alSourcePlay(m_source);
    }
}

bool StreamQueue::Ended() const
{
    // Until all is decoded, a stopped source has only run dry and Refill plays it again.
    if (!m_decodedAll) {
        return false;
    }
    ALint state = AL_STOPPED;
    alGetSourcei(m_source, AL_SOURCE_STATE, &state);
    return state != AL_PLAYING && state != AL_PAUSED;
}

}  // namespace fsound
