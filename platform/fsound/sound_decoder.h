#pragma once

#include <sndfile.h>

#include <cstddef>
#include <string>
#include <vector>

// Sound files are read whole into memory and decoded from there by libsndfile through its virtual
// I/O, so that samples, streams and the fuzz target all take the same path. Whatever the file holds,
// the decoder hands out 16-bit frames with the channels interleaved.
namespace fsound {

class SoundDecoder {
public:
    SoundDecoder() = default;
    ~SoundDecoder();
    SoundDecoder(const SoundDecoder&) = delete;
    SoundDecoder& operator=(const SoundDecoder&) = delete;

    // Takes the bytes of a sound file; false, with the reason in Error(), when they are no sound
    // libsndfile can read or name no channel or no rate.
    bool Open(std::vector<unsigned char> bytes);

    int Channels() const { return m_info.channels; }
    int Rate() const { return m_info.samplerate; }
    // The length the file gives, in frames (what it really holds may be less).
    long long Frames() const { return m_info.frames; }
    const std::string& Error() const { return m_error; }

    // Reads up to frameCount frames into out (frameCount × Channels() values); the frames read, 0 at
    // the end of the sound or on a fault in the file.
    int Read(short* out, int frameCount);
    // Back to the first frame; false when the file cannot be sought.
    bool Rewind();

private:
    static sf_count_t Length(void* self);
    static sf_count_t Seek(sf_count_t offset, int whence, void* self);
    static sf_count_t ReadBytes(void* to, sf_count_t count, void* self);
    static sf_count_t WriteBytes(const void* from, sf_count_t count, void* self);
    static sf_count_t Tell(void* self);

    std::vector<unsigned char> m_bytes;
    sf_count_t m_cursor = 0;  // 0 to m_bytes.size()
    SNDFILE* m_file = nullptr;
    SF_INFO m_info{};
    std::string m_error;
};

// A sound decoded whole: frames × channels values, interleaved.
struct DecodedSound {
    std::vector<short> values;
    int channels = 0;
    int rate = 0;
    int frames = 0;
};

// Decodes the bytes of a sound file whole, refusing a sound of more than maxBytes of 16-bit values;
// false with the reason in error.
bool DecodeSound(std::vector<unsigned char> bytes, std::size_t maxBytes, DecodedSound* sound, std::string* error);

}  // namespace fsound
