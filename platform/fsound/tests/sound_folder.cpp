/*
 * Makes a fresh directory under the system's temporary path, writes generated sound or text files
 * into it, and deletes it with its contents on destruction. Both writers build their paths from
 * the directory stored by the constructor, so a returned path is good only while the object lives.
 */
#include "platform/fsound/tests/sound_folder.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <unistd.h>
#include <vector>

SoundFolder::SoundFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "skarnholm-sound-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so the string must be writable and
    // afterwards holds the real name.
    if (!mkdtemp(pattern.data())) {
        throw std::runtime_error("cannot make a temporary folder");
    }
    m_root = pattern;
}

SoundFolder::~SoundFolder()
{
    // Taking an error_code keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(m_root, ignored);
}

std::string SoundFolder::WriteSine(const std::string& name, int rate, int frames, int channels, double toneHz,
                                   int format) const
{
    const std::string path = Path(name);
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) {
        throw std::runtime_error("cannot write " + path + ": " + sf_strerror(nullptr));
    }
    std::vector<short> values(static_cast<std::size_t>(frames) * channels);
    const double step = 2.0 * M_PI * toneHz / rate;
    for (int frame = 0; frame < frames; ++frame) {
        const short value = static_cast<short>(16384.0 * std::sin(step * frame));
        for (int channel = 0; channel < channels; ++channel) {
            // Samples are interleaved: in stereo, frame 2 of channel 1 lands at index 5.
            values[static_cast<std::size_t>(frame) * channels + channel] = value;
        }
    }
    sf_writef_short(file, values.data(), frames);
    sf_close(file);
    return path;
}

std::string SoundFolder::WriteText(const std::string& name, const std::string& text) const
{
    const std::string path = Path(name);
    std::ofstream(path, std::ios::binary) << text;
    return path;
}
