#include "platform/fsound/pcm_mix.h"

namespace fsound {

std::vector<short> MixDownToMono(const short* values, int frames, int channels)
{
    std::vector<short> mono(frames > 0 ? static_cast<std::size_t>(frames) : 0);
    for (std::size_t frame = 0; frame < mono.size(); ++frame) {
        const short* first = values + frame * channels;
        long sum = 0;
        for (int channel = 0; channel < channels; ++channel) {
            sum += first[channel];
        }
        mono[frame] = static_cast<short>(sum / channels);
    }
    return mono;
}

}  // namespace fsound
