#pragma once

// The binary operators of the vector, quaternion and matrix values, each made from the value's
// compound assignment on a copy: a value type derives from the sets it has assignments for.
namespace gd {

// a + b and a - b from += and -=.
template <typename V> struct TAdditive {
    friend V operator+(V a, const V& b) { return a += b; }
    friend V operator-(V a, const V& b) { return a -= b; }
};

// v x s and v / s from *= and /= with a scalar.
template <typename V> struct TScalable {
    friend V operator*(V v, float s) { return v *= s; }
    friend V operator/(V v, float s) { return v /= s; }
};

// Component by component with another vector, and + and - with a scalar.
template <typename V> struct TComponentwise {
    friend V operator*(V a, const V& b) { return a *= b; }
    friend V operator/(V a, const V& b) { return a /= b; }
    friend V operator+(V v, float s) { return v += s; }
    friend V operator-(V v, float s) { return v -= s; }
};

}  // namespace gd
