#include "engine/d3d9/fpu_setup.h"

#include <xmmintrin.h>

namespace ox {

namespace {

constexpr unsigned kExceptionMasks = 0x1F80;
constexpr unsigned kFlushToZero = 0x8000;

unsigned savedControl = 0;

}  // namespace

void FpuSetControlWord(int hasSse)
{
    savedControl = _mm_getcsr();
    unsigned working = savedControl | kExceptionMasks;
    if (hasSse) {
        working |= kFlushToZero;
    }
    _mm_setcsr(working);
}

void FpuReapplyControlWord()
{
    _mm_setcsr(_mm_getcsr() | kExceptionMasks);
}

void FpuRestoreControlWord()
{
    _mm_setcsr((savedControl & ~kFlushToZero) | (_mm_getcsr() & kFlushToZero));
}

}  // namespace ox
