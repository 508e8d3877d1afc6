#pragma once
// The x87 kernels and the control-word helpers sit in a code section of their own, "_oxcseg", and the
// saved control words in a data section of their own, "_oxdseg", so that the driver's floating-point
// code and state can be found as one piece each. The linker marks the bounds of each section with
// __start_ and __stop_ symbols.

#define OX_FLOATING_POINT_CODE __attribute__((section("_oxcseg")))
#define OX_FLOATING_POINT_DATA __attribute__((section("_oxdseg")))
