#pragma once

// The game's two small vector records. Scripts build them with number constructors and receive them
// as copies; Vec3 has the layout of the engine's Vector3 (three floats, no padding), so it can be
// handed to the engine's vector functions as it is.
namespace gd {

struct Vec2 {
    Vec2() = default;
    Vec2(float xValue, float yValue) : x(xValue), y(yValue) {}

    float x = 0.0f;
    float y = 0.0f;
};

struct Vec3 {
    Vec3() = default;
    Vec3(float xValue, float yValue, float zValue) : x(xValue), y(yValue), z(zValue) {}

    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

static_assert(sizeof(Vec3) == 3 * sizeof(float), "Vec3 must match the engine's Vector3");

}  // namespace gd
