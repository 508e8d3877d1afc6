#pragma once

#include <cstdint>

// The game's two colour records, with channels red, green, blue and alpha in this order. Scripts
// build them with number constructors and receive them as copies.
namespace gd {

struct SgdRGBA {
    SgdRGBA() = default;
    SgdRGBA(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t alpha)
        : r(red), g(green), b(blue), a(alpha)
    {
    }

    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 0;
};

struct SgdRGBAFloat {
    SgdRGBAFloat() = default;
    SgdRGBAFloat(float red, float green, float blue, float alpha) : r(red), g(green), b(blue), a(alpha) {}

    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;
};

}  // namespace gd
