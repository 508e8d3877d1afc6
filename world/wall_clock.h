#pragma once
// The calendar clock of the script triggers: whole seconds since 1970, 64 bits wide so that it
// outlasts 2038. Tests put a clock of their own in its place.

#include <cstdint>

namespace gd {

using WallClockFunction = std::int64_t (*)();

std::int64_t WallClockSeconds();
// Null restores the system's clock.
void SetWallClock(WallClockFunction clock);

}  // namespace gd
