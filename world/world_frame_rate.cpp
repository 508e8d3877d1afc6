/*
 * Holds the installed frame-rate call and answers 0 while there is none, sparing callers a null
 * test.
 */
#include "world/world_frame_rate.h"

namespace gd {

namespace {

FramesPerSecondCall g_framesPerSecond = nullptr;

}  // namespace

void SetFramesPerSecondCall(FramesPerSecondCall call)
{
    g_framesPerSecond = call;
}

int GetGameFramesPerSecond()
{
    return g_framesPerSecond ? g_framesPerSecond() : 0;
}

}  // namespace gd
