#pragma once

#include <vector>

namespace fsound {

// Frames of several channels mixed down to one: each frame becomes the mean of its channels.
std::vector<short> MixDownToMono(const short* values, int frames, int channels);

}  // namespace fsound
