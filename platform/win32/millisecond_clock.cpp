#include "platform/win32/multimedia_timer.h"
#include "platform/win32/performance_counter.h"

DWORD timeGetTime()
{
    LARGE_INTEGER frequency{};
    LARGE_INTEGER count{};
    if (!QueryPerformanceFrequency(&frequency) || !QueryPerformanceCounter(&count) || frequency.QuadPart <= 0) {
        return 0;
    }
    // Whole seconds and the rest apart, so that a counter of nanoseconds never overflows the product.
    const LONGLONG seconds = count.QuadPart / frequency.QuadPart;
    const LONGLONG rest = count.QuadPart % frequency.QuadPart;
    return static_cast<DWORD>(seconds * 1000 + rest * 1000 / frequency.QuadPart);
}
