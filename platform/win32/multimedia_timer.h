#pragma once

#include "platform/win32/win32_types.h"

// The multimedia timer resolution. The monotonic clock and the waits of this platform are already
// precise to a millisecond, so raising the resolution changes nothing; the calls check their period.

struct TIMECAPS {
    UINT wPeriodMin;
    UINT wPeriodMax;
};

constexpr UINT TIMERR_NOERROR = 0;
constexpr UINT TIMERR_NOCANDO = 97;

UINT timeGetDevCaps(TIMECAPS* capabilities, UINT size);
// Milliseconds of the high-resolution counter's clock (the replaceable one), wrapping at 2^32; 0 when
// the clock cannot answer.
DWORD timeGetTime();
UINT timeBeginPeriod(UINT period);
UINT timeEndPeriod(UINT period);
