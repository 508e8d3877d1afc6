#include "platform/fsound/sound_stream.h"

#include "platform/fsound/pcm_mix.h"
#include "platform/fsound/sound_file.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace fsound {

namespace {

// Frames of a stream with more than two channels decoded at a time before they are mixed down.
constexpr int kMixDownFrames = 1024;

// Reads frames in the stream's own channels, mixed down to one when it has more than two.
int ReadPlayFrames(FSOUND_STREAM& stream, short* out, int frameCount)
{
    const int channels = stream.decoder.Channels();
    if (channels <= 2) {
        return stream.decoder.Read(out, frameCount);
    }
    stream.mixDownValues.resize(static_cast<std::size_t>(kMixDownFrames) * channels);
    const int read = stream.decoder.Read(stream.mixDownValues.data(), std::min(frameCount, kMixDownFrames));
    MixDownToMono(stream.mixDownValues.data(), read, channels, out);
    return read;
}

}  // namespace

bool OpenStream(const char* path, FSOUND_STREAM* stream, std::string* error)
{
    std::vector<unsigned char> bytes;
    if (!ReadSoundFile(path, &bytes, error)) {
        return false;
    }
    if (!stream->decoder.Open(std::move(bytes))) {
        *error = stream->decoder.Error();
        return false;
    }
    if (stream->decoder.Frames() <= 0) {
        *error = "the sound holds no frame";
        return false;
    }
    return true;
}

int StreamPlayChannels(const FSOUND_STREAM& stream)
{
    return stream.decoder.Channels() <= 2 ? stream.decoder.Channels() : 1;
}

int ReadStream(FSOUND_STREAM& stream, short* out, int frameCount)
{
    const int channels = StreamPlayChannels(stream);
    int done = 0;
    // A loop that yields nothing right after starting over is an empty sound: it ends there.
    bool startedOver = false;
    while (done < frameCount) {
        const int read = ReadPlayFrames(stream, out + static_cast<std::size_t>(done) * channels, frameCount - done);
        if (read > 0) {
            done += read;
            startedOver = false;
            continue;
        }
        if (!stream.loops || startedOver || !stream.decoder.Rewind()) {
            break;
        }
        startedOver = true;
    }
    return done;
}

}  // namespace fsound
