#pragma once
// Model files tag the parts of a model with a user-data array "KorvathData.Component" on an atomic's
// geometry; the array's first integer is the part's component id.

#include <cstdint>

namespace ox {
struct Atomic;
}

namespace gd {

constexpr std::int32_t kNoComponentId = -1;

// The atomic's component id, or kNoComponentId when its geometry carries no integer array of that name.
std::int32_t ReadComponentId(const ox::Atomic* atomic);

}  // namespace gd
