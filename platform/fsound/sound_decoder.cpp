/*
 * Decodes a sound file held in memory with libsndfile, which reaches the bytes through the static
 * callbacks. Each that needs the decoder gets it as the self pointer and works on m_bytes and
 * m_cursor, so a decoder must stay at its address while its file is open. Open comes first, then
 * Read hands out frames in order; DecodeSound runs both to gather a whole sound under a size cap.
 */
#include "platform/fsound/sound_decoder.h"

#include <cstring>
#include <utility>

namespace fsound {

namespace {

SoundDecoder& Of(void* self)
{
    return *static_cast<SoundDecoder*>(self);
}

// Values read at a time, whatever the number of channels.
constexpr int kValuesPerRead = 16384;

}  // namespace

SoundDecoder::~SoundDecoder()
{
    if (m_file) {
        sf_close(m_file);
    }
}

bool SoundDecoder::Open(std::vector<unsigned char> bytes)
{
    // The old file is closed before its bytes are replaced, since its callbacks read them.
    if (m_file) {
        sf_close(m_file);
        m_file = nullptr;
    }
    m_bytes = std::move(bytes);
    // sf_open_virtual already calls the callbacks, so the bytes and cursor must be set before it.
    m_cursor = 0;
    m_info = SF_INFO{};
    SF_VIRTUAL_IO io{&SoundDecoder::Length, &SoundDecoder::Seek, &SoundDecoder::ReadBytes, &SoundDecoder::WriteBytes,
                     &SoundDecoder::Tell};
    m_file = sf_open_virtual(&io, SFM_READ, &m_info, this);
    if (!m_file) {
        // With no file handle, libsndfile is asked with null for the error of the failed open.
        m_error = std::string("not a sound file: ") + sf_strerror(nullptr);
        return false;
    }
    // DecodeSound divides by the channel count, so zero must not get through.
    if (m_info.channels < 1 || m_info.samplerate < 1) {
        m_error = "the sound names no channel or no rate";
        sf_close(m_file);
        m_file = nullptr;
        return false;
    }
    m_error.clear();
    return true;
}

// Counts are in frames, so out needs room for frameCount times the channels. An error reads as 0,
// like the end.
int SoundDecoder::Read(short* out, int frameCount)
{
    if (!m_file || frameCount <= 0) {
        return 0;
    }
    const sf_count_t read = sf_readf_short(m_file, out, frameCount);
    return read > 0 ? static_cast<int>(read) : 0;
}

bool SoundDecoder::Rewind()
{
    return m_file && sf_seek(m_file, 0, SEEK_SET) == 0;
}

sf_count_t SoundDecoder::Length(void* self)
{
    return static_cast<sf_count_t>(Of(self).m_bytes.size());
}

// Offsets come from the file's own headers and may be anything: the position stays within the bytes,
// and a seek before the start is refused.
sf_count_t SoundDecoder::Seek(sf_count_t offset, int whence, void* self)
{
    SoundDecoder& decoder = Of(self);
    const sf_count_t size = static_cast<sf_count_t>(decoder.m_bytes.size());
    const sf_count_t base = whence == SEEK_CUR ? decoder.m_cursor : whence == SEEK_END ? size : 0;
    // With 100 bytes and the cursor at 40, a relative offset of -50 is refused and one of 80 stops
    // at 100. Comparing before adding keeps a huge offset from overflowing the sum.
    if (offset < -base) {
        return -1;
    }
    decoder.m_cursor = offset > size - base ? size : base + offset;
    return decoder.m_cursor;
}

sf_count_t SoundDecoder::ReadBytes(void* to, sf_count_t count, void* self)
{
    SoundDecoder& decoder = Of(self);
    const sf_count_t left = static_cast<sf_count_t>(decoder.m_bytes.size()) - decoder.m_cursor;
    // At the end of the bytes left is 0, so 0 is returned.
    const sf_count_t taken = count < 0 ? 0 : count < left ? count : left;
    if (taken > 0) {
        std::memcpy(to, decoder.m_bytes.data() + decoder.m_cursor, static_cast<std::size_t>(taken));
        decoder.m_cursor += taken;
    }
    return taken;
}

sf_count_t SoundDecoder::WriteBytes(const void* /*from*/, sf_count_t /*count*/, void* /*self*/)
{
    return 0;
}

sf_count_t SoundDecoder::Tell(void* self)
{
    return Of(self).m_cursor;
}

bool DecodeSound(std::vector<unsigned char> bytes, std::size_t maxBytes, DecodedSound* sound, std::string* error)
{
    SoundDecoder decoder;
    if (!decoder.Open(std::move(bytes))) {
        *error = decoder.Error();
        return false;
    }
    const int channels = decoder.Channels();
    // Stereo reads 8192 frames at a time; above 16384 channels the division gives 0, and one frame
    // is read.
    const int framesPerRead = kValuesPerRead / channels > 0 ? kValuesPerRead / channels : 1;
    const std::size_t maxValues = maxBytes / sizeof(short);
    std::vector<short> values;
    std::vector<short> chunk(static_cast<std::size_t>(framesPerRead) * channels);
    for (;;) {
        const int read = decoder.Read(chunk.data(), framesPerRead);
        if (read == 0) {
            break;
        }
        const std::size_t count = static_cast<std::size_t>(read) * channels;
        // Checked before the chunk is added, so the values kept stay within the cap. The sound is
        // untouched on failure.
        if (values.size() + count > maxValues) {
            *error = "the sound is longer than " + std::to_string(maxBytes) + " bytes decoded";
            return false;
        }
        values.insert(values.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(count));
    }
    if (values.empty()) {
        *error = "the sound holds no frame";
        return false;
    }
    // The frames are counted before the values are moved away.
    sound->frames = static_cast<int>(values.size() / channels);
    sound->values = std::move(values);
    sound->channels = channels;
    sound->rate = decoder.Rate();
    return true;
}

}  // namespace fsound
