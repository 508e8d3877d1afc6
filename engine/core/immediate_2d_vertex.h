#pragma once
// The screen-space vertex of immediate-mode 2D drawing, as callers hand it to the device record's
// 2D slots and as it goes to the device (28 bytes).

#include <cstdint>

namespace ox {

struct Immediate2DVertex {
    float x;  // screen pixels
    float y;
    float z;  // depth, 0 to 1
    float reciprocalW;
    std::uint32_t colour;  // alpha in the top byte, then red, green, blue
    float u;
    float v;
};

static_assert(sizeof(Immediate2DVertex) == 28, "the device takes 28-byte 2D vertices");

// The engine's primitive types, shared by 2D and 3D drawing.
enum PrimitiveType : std::int32_t {
    kPrimitiveLineList = 1,
    kPrimitivePolyline = 2,
    kPrimitiveTriangleList = 3,
    kPrimitiveTriangleStrip = 4,
    kPrimitiveTriangleFan = 5,
};

}  // namespace ox
