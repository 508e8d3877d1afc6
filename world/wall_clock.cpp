/*
 * Serves whole seconds through a replaceable function pointer that starts at the system's clock
 * and is never left null.
 */
#include "world/wall_clock.h"

#include <ctime>

namespace gd {

namespace {

std::int64_t SystemSeconds()
{
    return static_cast<std::int64_t>(std::time(nullptr));
}

WallClockFunction g_clock = &SystemSeconds;

}  // namespace

std::int64_t WallClockSeconds()
{
    return g_clock();
}

void SetWallClock(WallClockFunction clock)
{
    g_clock = clock ? clock : &SystemSeconds;
}

}  // namespace gd
