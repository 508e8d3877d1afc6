#pragma once

#include "skel/shell_services_charset.h"

#include <cstdint>

// The debug menu's charset colours are blends of its foreground F and background B, worked out in HSV
// space on 16.16 fixed-point channels (0x10000 is 1): F's hue, F's saturation × 0.6, the value
// (1 - w) × B's value + w × F's value, alpha 255; each channel rounded to a byte by adding a half. A
// colour whose brightest and darkest channels lie less than 3276 (about 0.05) apart has no hue and no
// saturation; the hue runs over six sectors.

constexpr std::int32_t kShellFixedOne = 0x10000;
constexpr std::int32_t kShellMenuBlendDisabled = 13107;  // 0.2
constexpr std::int32_t kShellMenuBlendHalf = 32768;      // 0.5

SShellColour ShellMenuBlendColour(const SShellColour& foreground, const SShellColour& background, std::int32_t weight);
