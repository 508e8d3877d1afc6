#pragma once

namespace fsound {

// Frames of several channels mixed down to one into out (frames values): each frame becomes the mean
// of its channels.
void MixDownToMono(const short* values, int frames, int channels, short* out);

}  // namespace fsound
