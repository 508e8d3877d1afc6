#pragma once

#include <cstdint>

// The shell key code of a key index (scan code, plus 128 for an extended key): the unshifted character
// of the number-row, letter and punctuation keys, space 32, and codes 128 to 177 for the named keys;
// 255 for every other index.
std::int32_t ShellKeyCodeFromIndex(std::int32_t keyIndex);

// Named shell key codes.
constexpr std::int32_t kShellKeyEscape = 128;
constexpr std::int32_t kShellKeyF1 = 129;  // F1 to F9 are 129 to 137, the digit's character code + 80
constexpr std::int32_t kShellKeyPageUp = 145;
constexpr std::int32_t kShellKeyPageDown = 146;
constexpr std::int32_t kShellKeyUp = 147;
constexpr std::int32_t kShellKeyDown = 148;
constexpr std::int32_t kShellKeyLeft = 149;
constexpr std::int32_t kShellKeyRight = 150;
constexpr std::int32_t kShellKeyEnter = 171;
constexpr std::int32_t kShellKeyLeftShift = 172;  // then right SHIFT, left CTRL and right CTRL
constexpr std::int32_t kShellKeyRightControl = 175;
