#pragma once
// The floating-point state the driver keeps from device start to device stop. Kernels and
// callers compute in single precision with every exception masked, on the x87 unit (its precision
// control set to a 24-bit mantissa) as on SSE; with SSE, denormal results are flushed to zero so
// that they stay out of the per-vertex arithmetic.

namespace ox {

// Device start: saves the state found, masks every exception and, with SSE, sets flush-to-zero.
void FpuSetControlWord(int hasSse);
// Every camera update: single precision and every exception masked again, whatever changed them in
// between.
void FpuReapplyControlWord();
// Device stop: restores the x87 control word and the SSE exception masks and rounding found at start;
// flush-to-zero stays set.
void FpuRestoreControlWord();

}  // namespace ox
