/*
 * Counts the frame changes requested since program start and reports each as done.
 */
#include "engine/core/resources_next_frame_stand_in.h"

namespace ox {

namespace {

std::int32_t framesAdvanced = 0;

}  // namespace

int ResourcesNextFrame()
{
    ++framesAdvanced;
    return 1;
}

std::int32_t ResourcesNextFrameCount()
{
    return framesAdvanced;
}

}  // namespace ox
