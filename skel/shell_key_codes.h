#pragma once

#include <cstdint>

// The shell key code of a key index (scan code, plus 128 for an extended key): the unshifted character
// of the number-row, letter and punctuation keys, space 32, and codes 128 to 177 for the named keys;
// 255 for every other index.
std::int32_t ShellKeyCodeFromIndex(std::int32_t keyIndex);
