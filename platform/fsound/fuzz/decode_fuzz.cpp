// Any bytes as a sound file: decoded whole as a sample is (within a small cap), then read in parts as
// a looping stream is, starting over at its end.
#include "platform/fsound/sound_decoder.h"
#include "platform/fsound/sound_stream.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kMaxDecodedBytes = 1u << 20;
constexpr int kFramesPerRead = 1000;
constexpr int kReads = 4;

}  // namespace

// Debian's libsndfile leaks the Vorbis header state of an Ogg file whose headers it then refuses (a
// plain sf_open does the same); the leak is the library's, and it is left out of the reports.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:vorbis_info_init\n";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<unsigned char> bytes(data, data + size);
    fsound::DecodedSound sound;
    std::string error;
    fsound::DecodeSound(bytes, kMaxDecodedBytes, &sound, &error);

    FSOUND_STREAM stream;
    if (!stream.decoder.Open(bytes)) {
        return 0;
    }
    stream.loops = true;
    std::vector<short> values(static_cast<std::size_t>(kFramesPerRead) * fsound::StreamPlayChannels(stream));
    for (int read = 0; read < kReads; ++read) {
        fsound::ReadStream(stream, values.data(), kFramesPerRead);
    }
    return 0;
}
