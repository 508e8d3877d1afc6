/*
 * Forces the floating-point control state the driver computes in and puts the earlier state back
 * at the end. Start saves both control words before changing them, each camera update forces the
 * wanted bits again without saving, and stop writes the saved words back. Stop must therefore
 * follow start, which fills the two saved variables it reads.
 */
#include "engine/d3d9/fpu_setup.h"

#include "engine/d3d9/floating_point_sections.h"

#include <fpu_control.h>
#include <xmmintrin.h>

namespace ox {

namespace {

constexpr unsigned kExceptionMasks = 0x1F80;
constexpr unsigned kFlushToZero = 0x8000;

OX_FLOATING_POINT_DATA unsigned savedControl = 0;

// x87 control word: precision control (bits 8 and 9, clear for a 24-bit mantissa) and the six
// exception masks (bits 0 to 5).
constexpr fpu_control_t kX87Precision = 0x300;
constexpr fpu_control_t kX87ExceptionMasks = 0x3F;

OX_FLOATING_POINT_DATA fpu_control_t savedX87Control = _FPU_DEFAULT;

OX_FLOATING_POINT_CODE fpu_control_t X87Control()
{
    fpu_control_t word;
    _FPU_GETCW(word);
    return word;
}

OX_FLOATING_POINT_CODE void SetX87Control(fpu_control_t word)
{
    _FPU_SETCW(word);
}

OX_FLOATING_POINT_CODE void ForceX87SinglePrecision()
{
    // Clears the precision bits and sets the masks, leaving the rounding bits alone: 0x37F becomes
    // 0x07F.
    SetX87Control(static_cast<fpu_control_t>((X87Control() & ~kX87Precision) | kX87ExceptionMasks));
}

}  // namespace

OX_FLOATING_POINT_CODE void FpuSetControlWord(int hasSse)
{
    savedX87Control = X87Control();
    ForceX87SinglePrecision();
    savedControl = _mm_getcsr();
    unsigned working = savedControl | kExceptionMasks;
    if (hasSse) {
        working |= kFlushToZero;
    }
    _mm_setcsr(working);
}

OX_FLOATING_POINT_CODE void FpuReapplyControlWord()
{
    ForceX87SinglePrecision();
    _mm_setcsr(_mm_getcsr() | kExceptionMasks);
}

OX_FLOATING_POINT_CODE void FpuRestoreControlWord()
{
    SetX87Control(savedX87Control);
    // Flush-to-zero comes from the register as it is now, the other bits from start: saved 0x1F80
    // with current 0x9F80 gives 0x9F80.
    _mm_setcsr((savedControl & ~kFlushToZero) | (_mm_getcsr() & kFlushToZero));
}

}  // namespace ox
