#pragma once

#include "platform/fsound/sound_stream.h"

#include <AL/al.h>

#include <array>
#include <vector>

// A stream playing on an OpenAL source: about two seconds of it are decoded ahead into a queue of
// buffers, and the buffers the source has played are filled again on each refill, so that a frame
// that takes long (a level load) does not leave the source without sound.
namespace fsound {

class StreamQueue {
public:
    // Queues the stream's first buffers on the source (stopped, with nothing attached) and plays it.
    StreamQueue(ALuint source, FSOUND_STREAM& stream);
    // Stops the source and takes the buffers back.
    ~StreamQueue();
    StreamQueue(const StreamQueue&) = delete;
    StreamQueue& operator=(const StreamQueue&) = delete;

    // Fills the buffers already played and queues them again; plays the source again when it ran
    // dry before the stream's end.
    void Refill();
    // Whether a stream that does not loop has played its last frame.
    bool Ended() const;

private:
    static constexpr int kBufferCount = 4;

    // Decodes the next part of the stream into the buffer; false when nothing was left.
    bool Fill(ALuint buffer);

    ALuint m_source;
    FSOUND_STREAM& m_stream;
    std::array<ALuint, kBufferCount> m_buffers{};
    ALenum m_format;
    int m_framesPerBuffer;      // half a second
    bool m_decodedAll = false;  // the stream ended (it does not loop) and everything was queued
    std::vector<short> m_values;
};

}  // namespace fsound
