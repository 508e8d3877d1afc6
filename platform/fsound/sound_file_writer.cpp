/*
 * Writes mono 16-bit samples to a new sound file in one call; the two public writers differ only
 * in the format they hand to a shared routine.
 */
#include "platform/fsound/sound_file_writer.h"

#include <sndfile.h>

namespace fsound {

namespace {

bool WriteMono(const std::string& path, const std::vector<short>& samples, int rate, int format, std::string& error)
{
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 1;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) {
        // With no handle to ask, libsndfile gives the reason for a failed open through a null one.
        error = sf_strerror(nullptr);
        return false;
    }
    const sf_count_t count = static_cast<sf_count_t>(samples.size());
    // One channel makes a value the same as a frame, so the sample count serves directly.
    const bool written = sf_write_short(file, samples.data(), count) == count;
    if (!written) {
        // Asked before sf_close, which frees the handle.
        error = sf_strerror(file);
    }
    sf_close(file);
    return written;
}

}  // namespace

bool WriteMonoWav16(const std::string& path, const std::vector<short>& samples, int rate, std::string& error)
{
    return WriteMono(path, samples, rate, SF_FORMAT_WAV | SF_FORMAT_PCM_16, error);
}

bool WriteMonoOggVorbis(const std::string& path, const std::vector<short>& samples, int rate, std::string& error)
{
    return WriteMono(path, samples, rate, SF_FORMAT_OGG | SF_FORMAT_VORBIS, error);
}

}  // namespace fsound
