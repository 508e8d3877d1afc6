#include "platform/crt/random.h"

#include <cstdint>

namespace crt {

namespace {
// Linear congruential generator; the high bits are taken because the low ones cycle quickly.
std::uint32_t g_state = 1;
}  // namespace

void SeedRandom(unsigned int seed)
{
    g_state = seed;
}

int Random()
{
    g_state = g_state * 214013u + 2531011u;
    return static_cast<int>((g_state >> 16) & 0x7fffu);
}

}  // namespace crt
