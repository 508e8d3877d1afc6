/*
 * Mixes one colour out of two for the menu's charsets, in integer arithmetic throughout.
 * ShellMenuBlendColour widens the byte channels to fixed point, takes both colours to hue,
 * saturation and value, mixes there and goes back to bytes. The background contributes only its
 * value; hue and saturation come from the foreground.
 */
#include "skel/shell_menu_colours.h"

#include <algorithm>

namespace {

// Byte channels up to 12 apart count as grey (12 × 65536 / 255 is 3084); 13 apart have a hue
// (3341).
constexpr std::int32_t kNoHueBelow = 3276;
constexpr std::int32_t kSectors = 6;

struct Fixed3 {
    std::int32_t a, b, c;  // red, green, blue, or hue (in sectors), saturation, value
};

std::int32_t Multiply(std::int32_t x, std::int32_t y)
{
    // The product needs 64 bits: 1 × 1 is 2^32 before the shift.
    return static_cast<std::int32_t>((std::int64_t{x} * y) >> 16);
}

std::int32_t Divide(std::int32_t x, std::int32_t y)
{
    return static_cast<std::int32_t>(std::int64_t{x} * kShellFixedOne / y);
}

std::int32_t ToFixed(std::uint8_t channel)
{
    return (channel * kShellFixedOne + 127) / 255;
}

std::uint8_t ToByte(std::int32_t channel)
{
    const std::int32_t rounded = (channel * 255 + kShellFixedOne / 2) >> 16;
    return static_cast<std::uint8_t>(std::clamp(rounded, 0, 255));
}

Fixed3 HsvFromRgb(const SShellColour& colour)
{
    const std::int32_t r = ToFixed(colour.red);
    const std::int32_t g = ToFixed(colour.green);
    const std::int32_t b = ToFixed(colour.blue);
    const std::int32_t max = std::max({r, g, b});
    const std::int32_t delta = max - std::min({r, g, b});
    if (delta < kNoHueBelow) {
        return Fixed3{0, 0, max};
    }
    // From here on delta is at least 3276 and max no smaller, so no division below meets a zero.
    std::int32_t hue = 0;
    if (r == max) {
        hue = Divide(g - b, delta);
    } else if (g == max) {
        hue = 2 * kShellFixedOne + Divide(b - r, delta);
    } else {
        hue = 4 * kShellFixedOne + Divide(r - g, delta);
    }
    // Only the red branch can go below zero: magenta gives -1 sector, which becomes 5.
    if (hue < 0) {
        hue += kSectors * kShellFixedOne;
    }
    return Fixed3{hue, Divide(delta, max), max};
}

Fixed3 RgbFromHsv(const Fixed3& hsv)
{
    const std::int32_t hue = hsv.a;
    const std::int32_t saturation = hsv.b;
    const std::int32_t value = hsv.c;
    if (saturation == 0) {
        return Fixed3{value, value, value};
    }
    const std::int32_t sector = (hue >> 16) % kSectors;
    const std::int32_t fraction = hue & 0xFFFF;
    // p is the lowest channel, q falls and t rises across the sector.
    const std::int32_t p = Multiply(value, kShellFixedOne - saturation);
    const std::int32_t q = Multiply(value, kShellFixedOne - Multiply(saturation, fraction));
    const std::int32_t t = Multiply(value, kShellFixedOne - Multiply(saturation, kShellFixedOne - fraction));
    switch (sector) {
    case 0:
        return Fixed3{value, t, p};
    case 1:
        return Fixed3{q, value, p};
    case 2:
        return Fixed3{p, value, t};
    case 3:
        return Fixed3{p, q, value};
    case 4:
        return Fixed3{t, p, value};
    default:
        return Fixed3{value, p, q};
    }
}

}  // namespace

SShellColour ShellMenuBlendColour(const SShellColour& foreground, const SShellColour& background, std::int32_t weight)
{
    const Fixed3 front = HsvFromRgb(foreground);
    const Fixed3 back = HsvFromRgb(background);
    const std::int32_t saturation = front.b * 3 / 5;
    // The default colours at weight 32768 give saturation 39321 and value 6425 + 32768 = 39193 in
    // sector 3, hence (61, 152, 152, 255).
    const std::int32_t value = Multiply(kShellFixedOne - weight, back.c) + Multiply(weight, front.c);
    const Fixed3 rgb = RgbFromHsv(Fixed3{front.a, saturation, value});
    return SShellColour{ToByte(rgb.a), ToByte(rgb.b), ToByte(rgb.c), 255};
}
