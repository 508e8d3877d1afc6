#pragma once

#include <string>
#include <vector>

// Writing sound files, for the tools that make the game's sounds, through libsndfile: 16-bit PCM WAV
// for samples and Ogg Vorbis for music.
namespace fsound {

// Writes one channel of samples at the rate; false, with libsndfile's reason, when the file cannot be
// made or not every sample reached it.
bool WriteMonoWav16(const std::string& path, const std::vector<short>& samples, int rate, std::string& error);
bool WriteMonoOggVorbis(const std::string& path, const std::vector<short>& samples, int rate, std::string& error);

}  // namespace fsound
