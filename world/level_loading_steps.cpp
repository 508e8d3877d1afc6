/*
 * Keeps one call for the whole program; with null installed, no step can stop the load.
 */
#include "world/level_loading_steps.h"

namespace gd {

namespace {

LevelLoadingStepCall g_stepCall = nullptr;

}  // namespace

void SetLevelLoadingStepCall(LevelLoadingStepCall call)
{
    g_stepCall = call;
}

bool BeginLevelLoadingStep(const char* step)
{
    return !g_stepCall || g_stepCall(step);
}

}  // namespace gd
