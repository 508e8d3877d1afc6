/*
 * Answers the timer resolution calls from one fixed range and keeps no state between them.
 */
#include "platform/win32/multimedia_timer.h"

namespace {

constexpr TIMECAPS kCapabilities{1, 1000000};

// Both ends of the range are accepted: 1 and 1000000 pass, 0 gives TIMERR_NOCANDO.
UINT CheckPeriod(UINT period)
{
    return period >= kCapabilities.wPeriodMin && period <= kCapabilities.wPeriodMax ? TIMERR_NOERROR : TIMERR_NOCANDO;
}

}  // namespace

UINT timeGetDevCaps(TIMECAPS* capabilities, UINT size)
{
    if (!capabilities || size < sizeof(TIMECAPS)) {
        return TIMERR_NOCANDO;
    }
    *capabilities = kCapabilities;
    return TIMERR_NOERROR;
}

UINT timeBeginPeriod(UINT period)
{
    return CheckPeriod(period);
}

UINT timeEndPeriod(UINT period)
{
    return CheckPeriod(period);
}
