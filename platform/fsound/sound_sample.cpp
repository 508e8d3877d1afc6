/*
 * Turns a sound file into a sample by reading its bytes, decoding them under a size limit, then
 * either mixing down or taking over the values. The sample is written only once both fallible
 * steps have succeeded.
 */
#include "platform/fsound/sound_sample.h"

#include "platform/fsound/pcm_mix.h"
#include "platform/fsound/sound_decoder.h"
#include "platform/fsound/sound_file.h"

#include <utility>

namespace fsound {

namespace {

// Several minutes of sound: more than any sample is meant to hold, little enough to keep in memory.
constexpr std::size_t kMaxSampleBytes = 64u << 20;

}  // namespace

bool LoadSample(const char* path, bool placed, FSOUND_SAMPLE* sample, std::string* error)
{
    std::vector<unsigned char> bytes;
    if (!ReadSoundFile(path, &bytes, error)) {
        return false;
    }
    DecodedSound sound;
    if (!DecodeSound(std::move(bytes), kMaxSampleBytes, &sound, error)) {
        return false;
    }
    // OpenAL places only mono buffers in space, so a placed stereo sound is mixed down as well;
    // unplaced stereo keeps both channels.
    if (placed || sound.channels > 2) {
        sample->values.resize(static_cast<std::size_t>(sound.frames));
        MixDownToMono(sound.values.data(), sound.frames, sound.channels, sample->values.data());
        sample->channels = 1;
    } else {
        sample->values = std::move(sound.values);
        sample->channels = sound.channels;
    }
    sample->rate = sound.rate;
    sample->frames = sound.frames;
    sample->placed = placed;
    return true;
}

}  // namespace fsound
