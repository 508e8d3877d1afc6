#pragma once
// Whether every number of a record that came from outside (a script, a packet) is finite.

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace gd {

inline bool AllFinite(std::initializer_list<float> values)
{
    return std::all_of(values.begin(), values.end(), [](float value) { return std::isfinite(value); });
}

}  // namespace gd
