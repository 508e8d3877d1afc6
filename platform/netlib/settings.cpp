/*
 * Fills in the default settings and provides their millisecond clock.
 */
#include "platform/netlib/settings.h"

#include "platform/win32/performance_counter.h"

#include <cstdlib>

namespace netlib {

uint32_t CounterMilliseconds()
{
    LARGE_INTEGER frequency{};
    LARGE_INTEGER count{};
    if (!QueryPerformanceFrequency(&frequency) || !QueryPerformanceCounter(&count) || frequency.QuadPart < 1000) {
        return 0;
    }
    // At 10,000,000 ticks a second the divisor is 10,000, so 25,000,000 ticks give 2500 ms; the
    // cast wraps after about 49.7 days.
    return static_cast<uint32_t>(count.QuadPart / (frequency.QuadPart / 1000));
}

Settings DefaultSettings()
{
    Settings settings;
    const char* discovery = std::getenv("SKARNHOLM_DISCOVERY_ADDRESS");
    settings.discoveryAddress = discovery && *discovery ? discovery : "255.255.255.255";
    settings.clock = CounterMilliseconds;
    return settings;
}

}  // namespace netlib
