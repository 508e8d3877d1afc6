/*
 * Averages the interleaved channels of each frame into one value.
 */
#include "platform/fsound/pcm_mix.h"

namespace fsound {

void MixDownToMono(const short* values, int frames, int channels, short* out)
{
    for (int frame = 0; frame < frames; ++frame) {
        const short* first = values + static_cast<long>(frame) * channels;
        long sum = 0;
        for (int channel = 0; channel < channels; ++channel) {
            sum += first[channel];
        }
        // Division drops the fraction: 3 and 4 give 3, -3 and -4 give -3.
        out[frame] = static_cast<short>(sum / channels);
    }
}

}  // namespace fsound
