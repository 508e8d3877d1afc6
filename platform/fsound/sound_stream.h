#pragma once

#include "platform/fsound/fsound.h"
#include "platform/fsound/sound_decoder.h"

#include <string>
#include <vector>

// A stream as the layer holds it: the file's bytes, decoded as the stream plays.
struct FSOUND_STREAM {
    fsound::SoundDecoder decoder;
    bool loops = false;
    int channel = -1;                  // the channel it plays on, -1 when it plays on none
    std::vector<short> mixDownValues;  // frames of more than two channels, read before they are mixed down
};

namespace fsound {

// Opens a stream on a sound file; false with the reason in error.
bool OpenStream(const char* path, FSOUND_STREAM* stream, std::string* error);

// The channels a stream plays with: its own when it has one or two, else one.
int StreamPlayChannels(const FSOUND_STREAM& stream);

// Reads the next frames of the stream as it plays (StreamPlayChannels values a frame), starting over
// at its end while it loops. Fewer frames than asked only at the end of a stream that does not loop.
int ReadStream(FSOUND_STREAM& stream, short* out, int frameCount);

}  // namespace fsound
