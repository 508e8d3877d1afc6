#pragma once

#include <sndfile.h>

#include <string>

// A temporary folder of sound files that the tests write with libsndfile, removed afterwards.
class SoundFolder {
public:
    SoundFolder();
    ~SoundFolder();
    SoundFolder(const SoundFolder&) = delete;
    SoundFolder& operator=(const SoundFolder&) = delete;

    std::string Path(const std::string& name) const { return m_root + "/" + name; }

    // A sine tone of the given frames at the rate, the same in every channel, at half of full scale;
    // 16-bit WAV unless another libsndfile format is given. Returns the file's path.
    std::string WriteSine(const std::string& name, int rate, int frames, int channels = 1, double toneHz = 440.0,
                          int format = SF_FORMAT_WAV | SF_FORMAT_PCM_16) const;
    std::string WriteText(const std::string& name, const std::string& text) const;

private:
    std::string m_root;
};
