#pragma once
// The 2D animation chunk types; the animation modules share the 2D toolkit's plug-in id, hints and
// error codes.

#include <cstdint>

namespace ox {

enum Animation2DChunkType : std::uint32_t {
    kChunkAnimation2DTrack = 0x1A9,
    kChunkAnimation2DKeyframe = 0x1B0,
    kChunkAnimation2D = 0x1B1,
};

}  // namespace ox
