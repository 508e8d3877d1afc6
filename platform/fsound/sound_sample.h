#pragma once

#include "platform/fsound/fsound.h"

#include <string>
#include <vector>

// A sample as the layer holds it: decoded whole, 3-D samples mixed down to one channel.
struct FSOUND_SAMPLE {
    std::vector<short> values;  // frames × channels, interleaved
    int channels = 1;           // 1 or 2; always 1 when placed
    int rate = 0;               // the rate it was recorded at, frames per second
    int frames = 0;             // at least 1
    bool placed = false;        // FSOUND_HW3D: placed in 3-D and attenuated by distance
    bool loops = false;
    float minDistance = 1.0f;    // full volume up to here
    float maxDistance = 1.0e9f;  // attenuated no further beyond here
};

namespace fsound {

// Loads a sample from a sound file, decoded whole; placed samples and sounds of more than two channels
// are mixed down to one. False with the reason in error.
bool LoadSample(const char* path, bool placed, FSOUND_SAMPLE* sample, std::string* error);

}  // namespace fsound
