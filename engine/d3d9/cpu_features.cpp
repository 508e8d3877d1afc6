/*
 * Answers whether the processor has MMX, SSE, SSE2 and 3DNow by testing bits of the CPUID EDX
 * words, where an unanswered function counts as having no features.
 */
#include "engine/d3d9/cpu_features.h"

#include <cpuid.h>

namespace ox {

namespace {

constexpr unsigned kStandardFeatures = 1;
constexpr unsigned kExtendedBase = 0x80000000;
constexpr unsigned kExtendedFeatures = 0x80000001;

constexpr unsigned kBitMMX = 1u << 23;
constexpr unsigned kBitSSE = 1u << 25;
constexpr unsigned kBitSSE2 = 1u << 26;
constexpr unsigned kBit3DNow = 1u << 31;

// The EDX feature word of a function, or 0 when the processor does not answer it.
unsigned FeatureWord(unsigned function)
{
    unsigned eax = 0;
    unsigned ebx = 0;
    unsigned ecx = 0;
    unsigned edx = 0;
    if (__get_cpuid(function, &eax, &ebx, &ecx, &edx) == 0) {
        return 0;
    }
    return edx;
}

unsigned ExtendedFeatureWord()
{
    // The highest extended function must lie above the base: exactly 0x80000000 means 0x80000001
    // is absent, and 0 means no extended range at all.
    if (static_cast<unsigned>(__get_cpuid_max(kExtendedBase, nullptr)) <= kExtendedBase) {
        return 0;
    }
    return FeatureWord(kExtendedFeatures);
}

}  // namespace

int D3D9CpuHasMMX()
{
    return (FeatureWord(kStandardFeatures) & kBitMMX) != 0;
}

int D3D9CpuHasSSE()
{
    // Either bit is enough, so this can be 1 on the strength of the SSE2 bit alone.
    return (FeatureWord(kStandardFeatures) & (kBitSSE | kBitSSE2)) != 0;
}

int D3D9CpuHasSSE2()
{
    return (FeatureWord(kStandardFeatures) & kBitSSE2) != 0;
}

int D3D9CpuHas3DNow()
{
    return (ExtendedFeatureWord() & kBit3DNow) != 0;
}

D3D9CpuFeatures D3D9CpuQueryFeatures()
{
    return D3D9CpuFeatures{D3D9CpuHasMMX(), D3D9CpuHasSSE(), D3D9CpuHasSSE2(), D3D9CpuHas3DNow()};
}

}  // namespace ox
